#pragma once
// The client version record: the content of "version.json", kept once in
// the package and once in the data directory. The record in force is
// replaced whole, never edited; only `version` changes through operations.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/Files.h"

namespace Holmfast {

// Text given as a record that is not valid JSON, not an object, or has a
// member of the wrong type.
class RecordParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The line form shared by every version record: one compact JSON object,
// members in a fixed order, UTF-8 unescaped.
namespace record_json {

// The object as its JSON line, without line break.
std::string Line(const nlohmann::ordered_json& object);
// Parses text that must hold one JSON object; throws RecordParseError.
nlohmann::ordered_json ParseObject(std::string_view text);

// Copy a member into a field when present; an absent (or null) member keeps
// the field as it is. A member of another type throws RecordParseError.
void Read(const nlohmann::ordered_json& object, const char* key, std::string& field);
void Read(const nlohmann::ordered_json& object, const char* key, std::int32_t& field);
void Read(const nlohmann::ordered_json& object, const char* key, bool& field);
void Read(const nlohmann::ordered_json& object, const char* key, float& field);

// Writes the line and one "\n" beside the target and renames it over, so a
// crash never leaves half a record. Throws std::system_error on failure.
void Save(const std::string& path, const std::string& line);

// Loads a record's file into `cfg`: an empty path or no file gives the
// default; a file that cannot be read or parsed leaves `cfg` as it was.
template <class Config>
void LoadFile(const std::string& path, std::optional<Config>& cfg);

}  // namespace record_json

class VersionCfg {
 public:
  struct Config {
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

    bool operator==(const Config&) const = default;

    // The ten members, in order, appended to `object`.
    void WriteMembers(nlohmann::ordered_json& object) const;
    // Members present in `object` replace the fields; the rest stay.
    void ReadMembers(const nlohmann::ordered_json& object);

    std::string ToJsonLine() const;
    // Defaults for every member the text lacks; throws RecordParseError.
    static Config Parse(std::string_view json);
  };

  // Publishes a channel's software counter.
  struct ServerConfig {
    std::string soft_version = "0";

    bool operator==(const ServerConfig&) const = default;
    std::string ToJsonLine() const;
    static ServerConfig Parse(std::string_view json);
  };

  // A record from JSON text (not a path): throws RecordParseError.
  static VersionCfg Create(const std::string& jsonPath);

  // The default Config.
  VersionCfg();
  // As Load(jsonPath) on a record that has no Config yet: a missing file
  // gives the default, an unparsable one leaves the record without Config.
  explicit VersionCfg(const std::string& jsonPath);
  explicit VersionCfg(const Config& cfg);

  // Replaces the Config with the one parsed from `json`; throws RecordParseError
  // and then keeps the current one.
  void LoadForJsonString(const std::string& json);
  // Empty path or no file: the default Config. A file that does not parse
  // leaves the Config as it was, silently.
  void Load(const std::string& path);
  // Throws std::system_error when the file cannot be written.
  void Save(const std::string& path) const;

  // Sets version to ViewNextVersion(place), even when that is empty.
  void UpVersion(std::uint8_t place);
  // place 1 steps major, 2 minor, 3 patch; the parts after the stepped one
  // become "0", those before are copied as text. A version without three
  // parts logs an error and gives ""; so does any other place. A part that
  // must be stepped and is not a number throws NumberFormatError.
  std::string ViewNextVersion(std::uint8_t place) const;

  // The Config's JSON line, or "m_cfg is null" for a record without one.
  std::string ToString() const;

  bool hasConfig() const { return m_cfg.has_value(); }

  // Every accessor throws std::logic_error on a record without Config.
  const Config& config() const;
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

 private:
  const Config& cfg() const;

  std::optional<Config> m_cfg;
};

template <class Config>
void record_json::LoadFile(const std::string& path, std::optional<Config>& cfg) {
  if (path.empty() || !engine::files::Exists(path)) {
    cfg = Config{};
    return;
  }
  std::optional<std::string> text = engine::files::ReadText(path);
  if (!text) return;
  try {
    cfg = Config::Parse(*text);
  } catch (const RecordParseError&) {
    // A damaged file must not cost the record it already holds.
  }
}

}  // namespace Holmfast
