#pragma once
// The build version record: one version shared by a list of per-channel
// entries, kept as line 2 of "BuildWindowCfg.json". The build tooling steps
// it; the start-up reads it when testing against the external environment.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "patch/VersionCfg.h"

namespace Holmfast {

class BuildVersionCfg {
 public:
  // One distribution channel: a client record plus switches for the build
  // tooling (nothing here acts on them).
  struct BuildVersionConfig : VersionCfg::Config {
    bool is_editor = false;
    bool is_build = true;
    bool is_debug = false;
    bool is_build_add = false;
    bool is_update_soft_version = false;
    std::string nick_name;

    bool operator==(const BuildVersionConfig&) const = default;

    // The ten client members first, then the six of the entry.
    void WriteMembers(nlohmann::ordered_json& object) const;
    void ReadMembers(const nlohmann::ordered_json& object);

    // A numeric soft_version n becomes n + 1; any other text stays as it is.
    void UpChanelSoftVersion();
    // Publishes soft_version as a VersionCfg::ServerConfig file.
    void SaveChanelSoftServerVersion(const std::string& path) const;
  };

  struct Config {
    std::string version = "0.0.0";
    std::vector<BuildVersionConfig> config_list;

    bool operator==(const Config&) const = default;
    std::string ToJsonLine() const;
    // Throws RecordParseError.
    static Config Parse(std::string_view json);
  };

  // Publishes the shared version.
  struct ServerConfig {
    std::string version = "0.0.0";

    bool operator==(const ServerConfig&) const = default;
    std::string ToJsonLine() const;
    static ServerConfig Parse(std::string_view json);
  };

  // Where the game server's version text comes from when stepping with
  // isUp; nullptr when it is not consulted.
  using ServerVersionSource = std::optional<std::string> (*)();

  // A record from JSON text (not a path): throws RecordParseError.
  static BuildVersionCfg Create(const std::string& jsonPath);

  BuildVersionCfg();
  // A missing file gives the default, an unparsable one no Config at all.
  explicit BuildVersionCfg(const std::string& jsonPath);

  // Throws RecordParseError and then keeps the current Config.
  void LoadForJsonString(const std::string& json);
  // As LoadForJsonString, except that empty text gives the default Config.
  void LoadByString(const std::string& json);
  // Empty path or no file: the default. A file that does not parse leaves
  // the Config as it was, silently.
  void Load(const std::string& path);
  void Save(const std::string& path) const;
  std::string GetSaveString() const;

  bool hasConfig() const { return m_cfg.has_value(); }

  // Every accessor throws std::logic_error on a record without Config.
  Config& config();
  const Config& config() const;
  std::vector<BuildVersionConfig>& config_list();
  const std::vector<BuildVersionConfig>& config_list() const;
  const std::string& version() const;
  // Sets the record's version and that of every entry.
  void SetVersion(const std::string& version);

  // A default entry at the record's version.
  void AddConfig();
  // Throws std::out_of_range for an index outside the list.
  void DelConfig(std::int32_t index);
  void RollBackVersion(const std::string& v);
  void ResetChanelSoftVersion();

  // Sets the version (record and entries) to ViewNextVersion(place, true).
  void UpVersion(std::uint8_t place);
  // As the client record's step, except that the minor part follows the
  // game server: with isUp, the middle part of the server's version (from
  // Version.lua) replaces the minor, if that version has three parts.
  // place 1 gives major+1.minor.0, 2 major.minor.0, 3 major.minor.patch+1,
  // where minor is the current one for 3, current+1 for 2, "0" for 1.
  std::string ViewNextVersion(std::uint8_t place, bool isUp) const;
  // The stepping rule itself, with the source of the server's version given
  // (nullptr: none consulted). Throws NumberFormatError as ViewNextVersion.
  static std::string NextVersion(const std::string& version, std::uint8_t place, ServerVersionSource serverVersion);

  // Publishes the record's version as a ServerConfig file.
  void SaveServerVersion(const std::string& path) const;

 private:
  // ServerVersion as set by "/Holmfast/Lua/network/Version.lua" below the
  // application data folder; nothing when it is not a string.
  static std::optional<std::string> ReadServerVersion();
  const Config& cfg() const;

  std::optional<Config> m_cfg;
};

}  // namespace Holmfast
