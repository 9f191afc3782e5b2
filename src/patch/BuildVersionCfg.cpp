#include "patch/BuildVersionCfg.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/Application.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "lua/LuaState.h"
#include "patch/UtilVersion.h"

namespace Holmfast {
using nlohmann::ordered_json;

// --- BuildVersionConfig ---

void BuildVersionCfg::BuildVersionConfig::WriteMembers(ordered_json& object) const {
  VersionCfg::Config::WriteMembers(object);
  object["is_editor"] = is_editor;
  object["is_build"] = is_build;
  object["is_debug"] = is_debug;
  object["is_build_add"] = is_build_add;
  object["is_update_soft_version"] = is_update_soft_version;
  object["nick_name"] = nick_name;
}

void BuildVersionCfg::BuildVersionConfig::ReadMembers(const ordered_json& object) {
  using record_json::Read;
  VersionCfg::Config::ReadMembers(object);
  Read(object, "is_editor", is_editor);
  Read(object, "is_build", is_build);
  Read(object, "is_debug", is_debug);
  Read(object, "is_build_add", is_build_add);
  Read(object, "is_update_soft_version", is_update_soft_version);
  Read(object, "nick_name", nick_name);
}

void BuildVersionCfg::BuildVersionConfig::UpChanelSoftVersion() {
  std::int32_t n = 0;
  if (version_text::TryParseInt32(soft_version, n)) soft_version = version_text::Increment(n);
}

void BuildVersionCfg::BuildVersionConfig::SaveChanelSoftServerVersion(const std::string& path) const {
  VersionCfg::ServerConfig server;
  server.soft_version = soft_version;
  record_json::Save(path, server.ToJsonLine());
}

// --- Config and ServerConfig ---

std::string BuildVersionCfg::Config::ToJsonLine() const {
  ordered_json list = ordered_json::array();
  for (const BuildVersionConfig& entry : config_list) {
    ordered_json item = ordered_json::object();
    entry.WriteMembers(item);
    list.push_back(std::move(item));
  }
  ordered_json object = ordered_json::object();
  object["version"] = version;
  object["config_list"] = std::move(list);
  return record_json::Line(object);
}

BuildVersionCfg::Config BuildVersionCfg::Config::Parse(std::string_view json) {
  ordered_json object = record_json::ParseObject(json);
  Config cfg;
  record_json::Read(object, "version", cfg.version);
  auto list = object.find("config_list");
  if (list != object.end() && !list->is_null()) {
    if (!list->is_array()) throw RecordParseError("member \"config_list\" must be an array");
    for (const ordered_json& item : *list) {
      if (!item.is_object()) throw RecordParseError("every entry of \"config_list\" must be an object");
      BuildVersionConfig entry;
      entry.ReadMembers(item);
      cfg.config_list.push_back(std::move(entry));
    }
  }
  return cfg;
}

std::string BuildVersionCfg::ServerConfig::ToJsonLine() const {
  ordered_json object = ordered_json::object();
  object["version"] = version;
  return record_json::Line(object);
}

BuildVersionCfg::ServerConfig BuildVersionCfg::ServerConfig::Parse(std::string_view json) {
  ServerConfig cfg;
  record_json::Read(record_json::ParseObject(json), "version", cfg.version);
  return cfg;
}

// --- BuildVersionCfg ---

BuildVersionCfg BuildVersionCfg::Create(const std::string& jsonPath) {
  BuildVersionCfg record;
  record.LoadForJsonString(jsonPath);
  return record;
}

BuildVersionCfg::BuildVersionCfg() : m_cfg(Config{}) {}

BuildVersionCfg::BuildVersionCfg(const std::string& jsonPath) { Load(jsonPath); }

void BuildVersionCfg::LoadForJsonString(const std::string& json) { m_cfg = Config::Parse(json); }

void BuildVersionCfg::LoadByString(const std::string& json) {
  if (json.empty()) {
    m_cfg = Config{};
    return;
  }
  LoadForJsonString(json);
}

void BuildVersionCfg::Load(const std::string& path) { record_json::LoadFile(path, m_cfg); }

void BuildVersionCfg::Save(const std::string& path) const { record_json::Save(path, GetSaveString()); }

std::string BuildVersionCfg::GetSaveString() const { return cfg().ToJsonLine(); }

const BuildVersionCfg::Config& BuildVersionCfg::cfg() const {
  if (!m_cfg) throw std::logic_error("BuildVersionCfg: the record has no Config (its file did not parse)");
  return *m_cfg;
}

BuildVersionCfg::Config& BuildVersionCfg::config() {
  cfg();
  return *m_cfg;
}
const BuildVersionCfg::Config& BuildVersionCfg::config() const { return cfg(); }
std::vector<BuildVersionCfg::BuildVersionConfig>& BuildVersionCfg::config_list() { return config().config_list; }
const std::vector<BuildVersionCfg::BuildVersionConfig>& BuildVersionCfg::config_list() const {
  return cfg().config_list;
}
const std::string& BuildVersionCfg::version() const { return cfg().version; }

void BuildVersionCfg::SetVersion(const std::string& version) {
  Config& c = config();
  c.version = version;
  for (BuildVersionConfig& entry : c.config_list) entry.version = version;
}

void BuildVersionCfg::AddConfig() {
  Config& c = config();
  BuildVersionConfig entry;
  entry.version = c.version;
  c.config_list.push_back(std::move(entry));
}

void BuildVersionCfg::DelConfig(std::int32_t index) {
  auto& list = config_list();
  if (index < 0 || static_cast<std::size_t>(index) >= list.size())
    throw std::out_of_range("BuildVersionCfg::DelConfig: no entry " + std::to_string(index));
  list.erase(list.begin() + index);
}

void BuildVersionCfg::RollBackVersion(const std::string& v) { SetVersion(v); }

void BuildVersionCfg::ResetChanelSoftVersion() {
  for (BuildVersionConfig& entry : config_list()) entry.soft_version = "0";
}

void BuildVersionCfg::UpVersion(std::uint8_t place) { SetVersion(ViewNextVersion(place, true)); }

std::string BuildVersionCfg::ViewNextVersion(std::uint8_t place, bool isUp) const {
  return NextVersion(cfg().version, place, isUp ? &ReadServerVersion : nullptr);
}

std::string BuildVersionCfg::NextVersion(const std::string& version, std::uint8_t place,
                                         ServerVersionSource serverVersion) {
  using version_text::Increment;
  using version_text::ParseInt32;
  std::vector<std::string> parts = version_text::Split(version);
  if (parts.size() != 3) {
    engine::Log::Error("当前版本格式不对:  " + version);
    return "";
  }
  std::string minor = place == 3 ? parts[1] : place == 2 ? Increment(ParseInt32(parts[1])) : "0";
  if (serverVersion) {
    if (std::optional<std::string> server = serverVersion()) {
      std::vector<std::string> serverParts = version_text::Split(*server);
      if (serverParts.size() == 3) minor = serverParts[1];
    }
  }
  switch (place) {
    case 1: return Increment(ParseInt32(parts[0])) + "." + minor + ".0";
    case 2: return parts[0] + "." + minor + ".0";
    case 3: return parts[0] + "." + minor + "." + Increment(ParseInt32(parts[2]));
    default: return "";
  }
}

void BuildVersionCfg::SaveServerVersion(const std::string& path) const {
  ServerConfig server;
  server.version = version();
  record_json::Save(path, server.ToJsonLine());
}

// Needs a script runtime to run Version.lua; until one is wired in, the
// provisional minor stands.
std::optional<std::string> BuildVersionCfg::ReadServerVersion() {
  // A fresh state of its own, so the game's running scripts are not touched.
  const std::string path = engine::Application::dataPath() + "/Holmfast/Lua/network/Version.lua";
  std::string error;
  auto source = engine::files::ReadText(path, error);
  if (!source) {
    engine::Log::Error(error);
    return std::nullopt;
  }
  lua::State state;
  state.Start();
  std::vector<engine::Variant> results;
  if (!state.DoString(*source, "Version.lua") || !state.DoString("return ServerVersion", "ServerVersion", &results))
    return std::nullopt;
  if (results.empty() || !results[0].isString()) return std::nullopt;
  return results[0].AsString();
}

}  // namespace Holmfast
