/*
 * Moves the build settings between m_Config and the first line of their file. Loading cuts out
 * that line and hands it to LoadConfigByString, saving writes what GetSaveConfigString returns,
 * and record_json does the JSON conversion both ways.
 */
#include "patch/GameBuildCfg.h"

#include <optional>
#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/io/Files.h"
#include "patch/JsonRecordMembers.h"

namespace Holmfast {

std::string GameBuildCfg::Config::ToJsonLine() const { return record_json::ToLine(*this); }

GameBuildCfg::Config GameBuildCfg::Config::Parse(std::string_view json) { return record_json::Parse<Config>(json); }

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
  // Without a newline find gives npos and substr keeps the whole text. "{}\r\n{}" is cut to
  // "{}\r", then to "{}".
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
