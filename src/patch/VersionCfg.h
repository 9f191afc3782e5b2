#pragma once
// The client version record: the content of "version.json", kept once in
// the package and once in the data directory. The record in force is
// replaced whole, never edited; only `version` changes through operations.
#include <cstdint>
#include <string>
#include <string_view>

#include "patch/JsonRecord.h"

namespace Holmfast {

// The ten members of "version.json".
struct VersionConfig {
  std::string version = "0.0.0";
  std::int32_t platform_type = 1;
  std::string package_name;
  std::int32_t channel_id = 0;
  std::string chanel_name;
  std::string soft_version = "0";
  std::string bugly_appid;
  std::string jpush_app_key;
  std::string server_info_url;
  std::int32_t server_info_channel = 0;

  bool operator==(const VersionConfig&) const = default;

  template <class Self, class Member>
  static void Members(Self& self, Member&& member) {
    member("version", self.version);
    member("platform_type", self.platform_type);
    member("package_name", self.package_name);
    member("channel_id", self.channel_id);
    member("chanel_name", self.chanel_name);
    member("soft_version", self.soft_version);
    member("bugly_appid", self.bugly_appid);
    member("jpush_app_key", self.jpush_app_key);
    member("server_info_url", self.server_info_url);
    member("server_info_channel", self.server_info_channel);
  }

  std::string ToJsonLine() const;
  // Defaults for every member the text lacks; throws RecordParseError.
  static VersionConfig Parse(std::string_view json);
};

class VersionCfg : public JsonRecord<VersionCfg, VersionConfig> {
 public:
  static constexpr const char* kName = "VersionCfg";
  using Config = VersionConfig;

  // Publishes a channel's software counter.
  struct ServerConfig {
    std::string soft_version = "0";

    bool operator==(const ServerConfig&) const = default;

    template <class Self, class Member>
    static void Members(Self& self, Member&& member) {
      member("soft_version", self.soft_version);
    }

    std::string ToJsonLine() const;
    static ServerConfig Parse(std::string_view json);
  };

  // Create(json), the default Config, a record from a file (jsonPath), Load,
  // LoadForJsonString, Save, hasConfig and config() come from JsonRecord.
  using JsonRecord::JsonRecord;
  VersionCfg() = default;
  explicit VersionCfg(const Config& cfg) : JsonRecord(cfg) {}

  // Sets version to ViewNextVersion(place), even when that is empty.
  void UpVersion(std::uint8_t place);
  // place 1 steps major, 2 minor, 3 patch; the parts after the stepped one
  // become "0", those before are copied as text. A version without three
  // parts logs an error and gives ""; so does any other place. A part that
  // must be stepped and is not a number throws NumberFormatError.
  std::string ViewNextVersion(std::uint8_t place) const;

  // The Config's JSON line, or "m_cfg is null" for a record without one.
  std::string ToString() const;

  // Every accessor throws std::logic_error on a record without Config.
  const std::string& version() const;
  void SetVersion(std::string version);
  std::int32_t platform_type() const;
  std::int32_t channel_id() const;
  const std::string& package_name() const;
  const std::string& chanel_name() const;
  const std::string& soft_version() const;
  const std::string& bugly_appid() const;
  const std::string& jpush_app_key() const;
  const std::string& server_info_url() const;
  std::int32_t server_info_channel() const;
};

}  // namespace Holmfast
