#pragma once
// The build version record: one version shared by a list of per-channel
// entries, kept as line 2 of "BuildWindowCfg.json". The build tooling steps
// it; the start-up reads it when testing against the external environment.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "patch/JsonRecord.h"
#include "patch/VersionCfg.h"

namespace Holmfast {

// One distribution channel: a client record plus switches for the build
// tooling (nothing here acts on them).
struct BuildVersionConfig : VersionConfig {
  bool is_editor = false;
  bool is_build = true;
  bool is_debug = false;
  bool is_build_add = false;
  bool is_update_soft_version = false;
  std::string nick_name;

  bool operator==(const BuildVersionConfig&) const = default;

  // The ten client members first, then the six of the entry.
  template <class Self, class Member>
  static void Members(Self& self, Member&& member) {
    VersionConfig::Members(self, member);
    member("is_editor", self.is_editor);
    member("is_build", self.is_build);
    member("is_debug", self.is_debug);
    member("is_build_add", self.is_build_add);
    member("is_update_soft_version", self.is_update_soft_version);
    member("nick_name", self.nick_name);
  }

  // A numeric soft_version n becomes n + 1; any other text stays as it is.
  void UpChanelSoftVersion();
  // Publishes soft_version as a VersionCfg::ServerConfig file.
  void SaveChanelSoftServerVersion(const std::string& path) const;
};

// Line 2 of "BuildWindowCfg.json": the version shared by every entry.
struct BuildVersionList {
  std::string version = "0.0.0";
  std::vector<BuildVersionConfig> config_list;

  bool operator==(const BuildVersionList&) const = default;

  template <class Self, class Member>
  static void Members(Self& self, Member&& member) {
    member("version", self.version);
    member("config_list", self.config_list);
  }

  std::string ToJsonLine() const;
  // Throws RecordParseError.
  static BuildVersionList Parse(std::string_view json);
};

class BuildVersionCfg : public JsonRecord<BuildVersionCfg, BuildVersionList> {
 public:
  static constexpr const char* kName = "BuildVersionCfg";
  using BuildVersionConfig = Holmfast::BuildVersionConfig;
  using Config = BuildVersionList;

  // Publishes the shared version.
  struct ServerConfig {
    std::string version = "0.0.0";

    bool operator==(const ServerConfig&) const = default;

    template <class Self, class Member>
    static void Members(Self& self, Member&& member) {
      member("version", self.version);
    }

    std::string ToJsonLine() const;
    static ServerConfig Parse(std::string_view json);
  };

  // Where the game server's version text comes from when stepping with
  // isUp; nullptr when it is not consulted.
  using ServerVersionSource = std::optional<std::string> (*)();

  // Create(json), the default Config, a record from a file (jsonPath), Load,
  // LoadForJsonString, Save, hasConfig and config() come from JsonRecord.
  using JsonRecord::JsonRecord;

  // As LoadForJsonString, except that empty text gives the default Config.
  void LoadByString(const std::string& json);
  std::string GetSaveString() const;

  // Every accessor throws std::logic_error on a record without Config.
  using JsonRecord::config;
  Config& config();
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
};

}  // namespace Holmfast
