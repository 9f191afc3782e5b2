/*
 * Steps, edits and publishes the build version that a record shares with its channel entries.
 * Changes to the version go through SetVersion, which copies it into each entry. UpVersion asks
 * ViewNextVersion for the next text, and that hands NextVersion either ReadServerVersion or no
 * source at all. The publishing methods write small separate records and leave this one unchanged.
 */
#include "patch/BuildVersionCfg.h"

#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "lua/LuaState.h"
#include "patch/JsonRecordMembers.h"
#include "patch/UtilVersion.h"

namespace Holmfast {

// --- BuildVersionConfig ---

void BuildVersionConfig::UpChanelSoftVersion() {
  std::int32_t n = 0;
  // n is used only when the whole test succeeds: "41" becomes "42", while a text that is no number
  // is left alone.
  if (version_text::TryParseInt32(soft_version, n)) soft_version = version_text::Increment(n);
}

void BuildVersionConfig::SaveChanelSoftServerVersion(const std::string& path) const {
  VersionCfg::ServerConfig server;
  server.soft_version = soft_version;
  record_json::Save(path, server.ToJsonLine());
}

// --- BuildVersionList and ServerConfig ---

std::string BuildVersionList::ToJsonLine() const { return record_json::ToLine(*this); }

BuildVersionList BuildVersionList::Parse(std::string_view json) { return record_json::Parse<BuildVersionList>(json); }

std::string BuildVersionCfg::ServerConfig::ToJsonLine() const { return record_json::ToLine(*this); }

BuildVersionCfg::ServerConfig BuildVersionCfg::ServerConfig::Parse(std::string_view json) {
  return record_json::Parse<ServerConfig>(json);
}

// --- BuildVersionCfg ---

void BuildVersionCfg::LoadByString(const std::string& json) {
  if (json.empty()) {
    *this = BuildVersionCfg();
    return;
  }
  LoadForJsonString(json);
}

std::string BuildVersionCfg::GetSaveString() const { return config().ToJsonLine(); }

// Non-const methods get this editable Config; const ones resolve config() to the overload
// JsonRecord supplies.
BuildVersionCfg::Config& BuildVersionCfg::config() { return EditConfig(); }
std::vector<BuildVersionConfig>& BuildVersionCfg::config_list() { return config().config_list; }
const std::vector<BuildVersionConfig>& BuildVersionCfg::config_list() const { return config().config_list; }
const std::string& BuildVersionCfg::version() const { return config().version; }

void BuildVersionCfg::SetVersion(const std::string& version) {
  Config& c = config();
  c.version = version;
  // Entries are overwritten even if their version had been set separately.
  for (BuildVersionConfig& entry : c.config_list) entry.version = version;
}

void BuildVersionCfg::AddConfig() {
  Config& c = config();
  BuildVersionConfig entry;
  // A new entry would otherwise start at its own default version and differ from the rest.
  entry.version = c.version;
  c.config_list.push_back(std::move(entry));
}

void BuildVersionCfg::DelConfig(std::int32_t index) {
  auto& list = config_list();
  // With three entries 0 to 2 are valid. Erasing moves the later entries down by one, so indexes
  // held from before no longer match.
  if (index < 0 || static_cast<std::size_t>(index) >= list.size())
    throw std::out_of_range("BuildVersionCfg::DelConfig: no entry " + std::to_string(index));
  list.erase(list.begin() + index);
}

void BuildVersionCfg::RollBackVersion(const std::string& v) { SetVersion(v); }

void BuildVersionCfg::ResetChanelSoftVersion() {
  // "0" is numeric, so the next UpChanelSoftVersion gives "1".
  for (BuildVersionConfig& entry : config_list()) entry.soft_version = "0";
}

// The next version is computed in full before SetVersion runs, so a NumberFormatError leaves the
// record as it was.
void BuildVersionCfg::UpVersion(std::uint8_t place) { SetVersion(ViewNextVersion(place, true)); }

std::string BuildVersionCfg::ViewNextVersion(std::uint8_t place, bool isUp) const {
  return NextVersion(config().version, place, isUp ? &ReadServerVersion : nullptr);
}

// From "1.4.7", places 1, 2 and 3 give "2.0.0", "1.5.0" and "1.4.8". With a server at "1.9.3" they
// give "2.9.0", "1.9.0" and "1.9.8".
std::string BuildVersionCfg::NextVersion(const std::string& version, std::uint8_t place,
                                         ServerVersionSource serverVersion) {
  using version_text::Increment;
  using version_text::ParseInt32;
  std::vector<std::string> parts = version_text::Split(version);
  if (parts.size() != 3) {
    engine::Log::Error("当前版本格式不对:  " + version);
    return "";
  }
  // Provisional minor, worked out even if the server's replaces it, so for place 2 the current
  // minor must be a number.
  std::string minor = place == 3 ? parts[1] : place == 2 ? Increment(ParseInt32(parts[1])) : "0";
  if (serverVersion) {
    if (std::optional<std::string> server = serverVersion()) {
      std::vector<std::string> serverParts = version_text::Split(*server);
      // Taken as text and not incremented; a missing or differently shaped server version keeps
      // the provisional minor.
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
    // An unreadable file is logged and gives no version, so the step goes on with the provisional
    // minor.
    engine::Log::Error(error);
    return std::nullopt;
  }
  lua::State state;
  state.Start();
  std::vector<engine::Variant> results;
  // Both chunks run in the same state, in this order: the file sets the global ServerVersion, then
  // the second chunk returns it.
  if (!state.DoString(*source, "Version.lua") || !state.DoString("return ServerVersion", "ServerVersion", &results))
    return std::nullopt;
  if (results.empty() || !results[0].isString()) return std::nullopt;
  return results[0].AsString();
}

}  // namespace Holmfast
