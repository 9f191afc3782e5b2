#include "patch/VersionCfg.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/Files.h"
#include "engine/Log.h"
#include "patch/UtilVersion.h"

namespace Holmfast {
using nlohmann::ordered_json;

namespace record_json {

std::string Line(const ordered_json& object) { return object.dump(-1, ' ', false); }

ordered_json ParseObject(std::string_view text) {
  ordered_json object;
  try {
    object = ordered_json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw RecordParseError(e.what());
  }
  if (!object.is_object()) throw RecordParseError("a record must be a JSON object, not " + std::string(object.type_name()));
  return object;
}

namespace {
// The member to read, or nullptr when it is absent or null.
const ordered_json* Member(const ordered_json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

[[noreturn]] void WrongType(const char* key, const char* expected, const ordered_json& value) {
  throw RecordParseError(std::string("member \"") + key + "\" must be " + expected + ", not " + value.type_name());
}
}  // namespace

void Read(const ordered_json& object, const char* key, std::string& field) {
  const ordered_json* value = Member(object, key);
  if (!value) return;
  if (!value->is_string()) WrongType(key, "a string", *value);
  field = value->get<std::string>();
}

void Read(const ordered_json& object, const char* key, std::int32_t& field) {
  const ordered_json* value = Member(object, key);
  if (!value) return;
  // Fractions and values beyond 32 bits are refused rather than truncated.
  bool fits = false;
  if (value->is_number_unsigned()) {
    fits = value->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  } else if (value->is_number_integer()) {
    auto n = value->get<std::int64_t>();
    fits = n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max();
  }
  if (!fits) WrongType(key, "a 32-bit integer", *value);
  field = static_cast<std::int32_t>(value->get<std::int64_t>());
}

void Read(const ordered_json& object, const char* key, bool& field) {
  const ordered_json* value = Member(object, key);
  if (!value) return;
  if (!value->is_boolean()) WrongType(key, "true or false", *value);
  field = value->get<bool>();
}

void Read(const ordered_json& object, const char* key, float& field) {
  const ordered_json* value = Member(object, key);
  if (!value) return;
  if (!value->is_number()) WrongType(key, "a number", *value);
  field = static_cast<float>(value->get<double>());
}

void Save(const std::string& path, const std::string& line) { engine::files::WriteAtomic(path, line + "\n"); }

}  // namespace record_json

// --- VersionCfg::Config ---

void VersionCfg::Config::WriteMembers(ordered_json& object) const {
  object["version"] = version;
  object["platform_type"] = platform_type;
  object["package_name"] = package_name;
  object["channel_id"] = channel_id;
  object["chanel_name"] = chanel_name;
  object["soft_version"] = soft_version;
  object["bugly_appid"] = bugly_appid;
  object["jpush_app_key"] = jpush_app_key;
  object["server_info_url"] = server_info_url;
  object["server_info_channel"] = server_info_channel;
}

void VersionCfg::Config::ReadMembers(const ordered_json& object) {
  using record_json::Read;
  Read(object, "version", version);
  Read(object, "platform_type", platform_type);
  Read(object, "package_name", package_name);
  Read(object, "channel_id", channel_id);
  Read(object, "chanel_name", chanel_name);
  Read(object, "soft_version", soft_version);
  Read(object, "bugly_appid", bugly_appid);
  Read(object, "jpush_app_key", jpush_app_key);
  Read(object, "server_info_url", server_info_url);
  Read(object, "server_info_channel", server_info_channel);
}

std::string VersionCfg::Config::ToJsonLine() const {
  ordered_json object = ordered_json::object();
  WriteMembers(object);
  return record_json::Line(object);
}

VersionCfg::Config VersionCfg::Config::Parse(std::string_view json) {
  Config cfg;
  cfg.ReadMembers(record_json::ParseObject(json));
  return cfg;
}

std::string VersionCfg::ServerConfig::ToJsonLine() const {
  ordered_json object = ordered_json::object();
  object["soft_version"] = soft_version;
  return record_json::Line(object);
}

VersionCfg::ServerConfig VersionCfg::ServerConfig::Parse(std::string_view json) {
  ServerConfig cfg;
  record_json::Read(record_json::ParseObject(json), "soft_version", cfg.soft_version);
  return cfg;
}

// --- VersionCfg ---

VersionCfg VersionCfg::Create(const std::string& jsonPath) {
  VersionCfg record;
  record.LoadForJsonString(jsonPath);
  return record;
}

VersionCfg::VersionCfg() : m_cfg(Config{}) {}

VersionCfg::VersionCfg(const std::string& jsonPath) { Load(jsonPath); }

VersionCfg::VersionCfg(const Config& cfg) : m_cfg(cfg) {}

void VersionCfg::LoadForJsonString(const std::string& json) { m_cfg = Config::Parse(json); }

void VersionCfg::Load(const std::string& path) { record_json::LoadFile(path, m_cfg); }

void VersionCfg::Save(const std::string& path) const { record_json::Save(path, cfg().ToJsonLine()); }

void VersionCfg::UpVersion(std::uint8_t place) { SetVersion(ViewNextVersion(place)); }

std::string VersionCfg::ViewNextVersion(std::uint8_t place) const {
  const std::string& current = cfg().version;
  std::vector<std::string> parts = version_text::Split(current);
  if (parts.size() != 3) {
    engine::Log::Error("当前版本格式不对:  " + current);
    return "";
  }
  using version_text::Increment;
  using version_text::ParseInt32;
  switch (place) {
    case 1: return Increment(ParseInt32(parts[0])) + "." + parts[1] + ".0";
    case 2: return parts[0] + "." + Increment(ParseInt32(parts[1])) + ".0";
    case 3: return parts[0] + "." + parts[1] + "." + Increment(ParseInt32(parts[2]));
    default: return "";
  }
}

std::string VersionCfg::ToString() const { return m_cfg ? m_cfg->ToJsonLine() : "m_cfg is null"; }

const VersionCfg::Config& VersionCfg::cfg() const {
  if (!m_cfg) throw std::logic_error("VersionCfg: the record has no Config (its file did not parse)");
  return *m_cfg;
}

const VersionCfg::Config& VersionCfg::config() const { return cfg(); }
const std::string& VersionCfg::version() const { return cfg().version; }
void VersionCfg::SetVersion(std::string version) {
  cfg();
  m_cfg->version = std::move(version);
}
std::int32_t VersionCfg::platform_type() const { return cfg().platform_type; }
std::int32_t VersionCfg::channel_id() const { return cfg().channel_id; }
const std::string& VersionCfg::package_name() const { return cfg().package_name; }
const std::string& VersionCfg::chanel_name() const { return cfg().chanel_name; }
const std::string& VersionCfg::soft_version() const { return cfg().soft_version; }
const std::string& VersionCfg::bugly_appid() const { return cfg().bugly_appid; }
const std::string& VersionCfg::jpush_app_key() const { return cfg().jpush_app_key; }
const std::string& VersionCfg::server_info_url() const { return cfg().server_info_url; }
std::int32_t VersionCfg::server_info_channel() const { return cfg().server_info_channel; }

}  // namespace Holmfast
