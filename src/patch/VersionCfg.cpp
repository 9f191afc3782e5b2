#include "patch/VersionCfg.h"

#include <vector>

#include "engine/core/Log.h"
#include "patch/JsonRecordMembers.h"
#include "patch/UtilVersion.h"

namespace Holmfast {

std::string VersionConfig::ToJsonLine() const { return record_json::ToLine(*this); }

VersionConfig VersionConfig::Parse(std::string_view json) { return record_json::Parse<VersionConfig>(json); }

std::string VersionCfg::ServerConfig::ToJsonLine() const { return record_json::ToLine(*this); }

VersionCfg::ServerConfig VersionCfg::ServerConfig::Parse(std::string_view json) {
  return record_json::Parse<ServerConfig>(json);
}

// The next version is worked out in full before it is stored, so a NumberFormatError leaves the
// old version in place.
void VersionCfg::UpVersion(std::uint8_t place) { SetVersion(ViewNextVersion(place)); }

std::string VersionCfg::ViewNextVersion(std::uint8_t place) const {
  const std::string& current = config().version;
  std::vector<std::string> parts = version_text::Split(current);
  // Split keeps empty parts, so "1.2." passes this test, but stepping its empty third part throws.
  if (parts.size() != 3) {
    engine::Log::Error("当前版本格式不对:  " + current);
    return "";
  }
  using version_text::Increment;
  using version_text::ParseInt32;
  // Only the stepped part is parsed; parts copied as text are not checked. With place 2, "1.2.3"
  // gives "1.3.0"; with place 3, "1.2.9" gives "1.2.10".
  switch (place) {
    case 1: return Increment(ParseInt32(parts[0])) + "." + parts[1] + ".0";
    case 2: return parts[0] + "." + Increment(ParseInt32(parts[1])) + ".0";
    case 3: return parts[0] + "." + parts[1] + "." + Increment(ParseInt32(parts[2]));
    default: return "";
  }
}

// Tests hasConfig() first because config() throws on a record without one.
std::string VersionCfg::ToString() const { return hasConfig() ? config().ToJsonLine() : "m_cfg is null"; }

const std::string& VersionCfg::version() const { return config().version; }
// Stores the text as given, without checking that it has three numeric parts.
void VersionCfg::SetVersion(std::string version) { EditConfig().version = std::move(version); }
std::int32_t VersionCfg::platform_type() const { return config().platform_type; }
std::int32_t VersionCfg::channel_id() const { return config().channel_id; }
const std::string& VersionCfg::package_name() const { return config().package_name; }
const std::string& VersionCfg::chanel_name() const { return config().chanel_name; }
const std::string& VersionCfg::soft_version() const { return config().soft_version; }
const std::string& VersionCfg::bugly_appid() const { return config().bugly_appid; }
const std::string& VersionCfg::jpush_app_key() const { return config().jpush_app_key; }
const std::string& VersionCfg::server_info_url() const { return config().server_info_url; }
std::int32_t VersionCfg::server_info_channel() const { return config().server_info_channel; }

}  // namespace Holmfast
