#include "patch/GameBuildCfg.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "engine/Application.h"
#include "engine/Files.h"
#include "patch/VersionCfg.h"

namespace Holmfast {
using nlohmann::ordered_json;

std::string GameBuildCfg::Config::ToJsonLine() const {
  ordered_json rect = ordered_json::object();
  rect["x"] = position.x;
  rect["y"] = position.y;
  rect["width"] = position.width;
  rect["height"] = position.height;

  ordered_json object = ordered_json::object();
  object["loadOrilRes"] = loadOrilRes;
  object["loadPackRes"] = loadPackRes;
  object["devFoldout"] = devFoldout;
  object["developmentBuild"] = developmentBuild;
  object["autoConnectProfiler"] = autoConnectProfiler;
  object["nativeAot"] = nativeAot;
  object["makeBase"] = makeBase;
  object["makePatch"] = makePatch;
  object["publish"] = publish;
  object["research"] = research;
  object["researchVersion"] = researchVersion;
  object["openJpush"] = openJpush;
  object["position"] = std::move(rect);
  object["testExtranet"] = testExtranet;
  object["testExtranetChannelId"] = testExtranetChannelId;
  object["testExtranetType"] = testExtranetType;
  return record_json::Line(object);
}

GameBuildCfg::Config GameBuildCfg::Config::Parse(std::string_view json) {
  using record_json::Read;
  ordered_json object = record_json::ParseObject(json);
  Config cfg;
  Read(object, "loadOrilRes", cfg.loadOrilRes);
  Read(object, "loadPackRes", cfg.loadPackRes);
  Read(object, "devFoldout", cfg.devFoldout);
  Read(object, "developmentBuild", cfg.developmentBuild);
  Read(object, "autoConnectProfiler", cfg.autoConnectProfiler);
  Read(object, "nativeAot", cfg.nativeAot);
  Read(object, "makeBase", cfg.makeBase);
  Read(object, "makePatch", cfg.makePatch);
  Read(object, "publish", cfg.publish);
  Read(object, "research", cfg.research);
  Read(object, "researchVersion", cfg.researchVersion);
  Read(object, "openJpush", cfg.openJpush);
  auto rect = object.find("position");
  if (rect != object.end() && !rect->is_null()) {
    if (!rect->is_object()) throw RecordParseError("member \"position\" must be an object");
    Read(*rect, "x", cfg.position.x);
    Read(*rect, "y", cfg.position.y);
    Read(*rect, "width", cfg.position.width);
    Read(*rect, "height", cfg.position.height);
  }
  Read(object, "testExtranet", cfg.testExtranet);
  Read(object, "testExtranetChannelId", cfg.testExtranetChannelId);
  Read(object, "testExtranetType", cfg.testExtranetType);
  return cfg;
}

std::string GameBuildCfg::FilePath() { return engine::Application::dataPath() + "/BuildWindowCfg.json"; }

void GameBuildCfg::LoadConfig() {
  std::string path = FilePath();
  if (!engine::files::Exists(path)) {
    m_Config = Config{};
    return;
  }
  std::string error;
  std::optional<std::string> text = engine::files::ReadText(path, error);
  if (!text) throw std::runtime_error(error);
  std::string firstLine = text->substr(0, text->find('\n'));
  if (!firstLine.empty() && firstLine.back() == '\r') firstLine.pop_back();
  LoadConfigByString(firstLine);
}

void GameBuildCfg::LoadConfigByString(const std::string& json) {
  m_Config = json.empty() ? Config{} : Config::Parse(json);
}

void GameBuildCfg::SaveConfig() const { record_json::Save(FilePath(), GetSaveConfigString()); }

std::string GameBuildCfg::GetSaveConfigString() const { return m_Config.ToJsonLine(); }

}  // namespace Holmfast
