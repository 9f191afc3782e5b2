// Describes VersionCfg to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "host/UtilPlatform.h"
#include "patch/BuildVersionCfg.h"
#include "patch/UtilVersion.h"
#include "patch/VersionCfg.h"

namespace Holmfast {

// Makes version records usable from scripts by binding VersionCfg, its nested Config and a version
// comparison to the registry. A script builds or loads a record, reads its values through
// properties and saves it; `version` is the one property given a setter here. The Config class
// comes second and describes the plain data that the `config` property hands out.
void RegisterVersionCfg(engine::ClassRegistry& registry) {
  auto& c = registry.Class<VersionCfg>("VersionCfg", "Holmfast");
  c.Constructor<>();
  // The string is the path of a JSON file; JSON text goes through Create instead.
  c.Constructor<std::string>();
  // Create returns a record by value, so it is moved into a shared_ptr, the form in which
  // currentVersionCfg() also holds one. Text that does not parse throws RecordParseError.
  c.Static("Create", [](const std::string& json) { return std::make_shared<VersionCfg>(VersionCfg::Create(json)); });
  c.Method("LoadForJsonString", &VersionCfg::LoadForJsonString);
  c.Method("Load", &VersionCfg::Load);
  c.Method("Save", &VersionCfg::Save);
  c.Method("UpVersion", &VersionCfg::UpVersion);
  c.Method("ViewNextVersion", &VersionCfg::ViewNextVersion);
  c.Method("ToString", &VersionCfg::ToString);
  c.Property("version", [](const VersionCfg& v) { return v.version(); },
             [](VersionCfg& v, std::string version) { v.SetVersion(std::move(version)); });
  c.Property("platform_type", &VersionCfg::platform_type);
  c.Property("channel_id", &VersionCfg::channel_id);
  // The accessor returns a const reference; the lambda's deduced return type drops it, so the
  // caller gets its own string.
  c.Property("package_name", [](const VersionCfg& v) { return v.package_name(); });
  c.Property("chanel_name", [](const VersionCfg& v) { return v.chanel_name(); });
  c.Property("soft_version", [](const VersionCfg& v) { return v.soft_version(); });
  c.Property("bugly_appid", [](const VersionCfg& v) { return v.bugly_appid(); });
  c.Property("jpush_app_key", [](const VersionCfg& v) { return v.jpush_app_key(); });
  c.Property("server_info_url", [](const VersionCfg& v) { return v.server_info_url(); });
  c.Property("server_info_channel", &VersionCfg::server_info_channel);
  // Reading gives a copy of the record's Config.
  c.Property("config", [](const VersionCfg& v) { return v.config(); });

  using Config = VersionCfg::Config;
  // Assigning to a field of a Config read from a record changes that copy, not the record.
  auto& config = registry.Class<Config>("Config", "Holmfast.VersionCfg");
  config.Constructor<>();
  config.Field("version", &Config::version);
  config.Field("platform_type", &Config::platform_type);
  config.Field("package_name", &Config::package_name);
  config.Field("channel_id", &Config::channel_id);
  // The spelling matches the JSON key in VersionConfig::Members.
  config.Field("chanel_name", &Config::chanel_name);
  config.Field("soft_version", &Config::soft_version);
  config.Field("bugly_appid", &Config::bugly_appid);
  config.Field("jpush_app_key", &Config::jpush_app_key);
  config.Field("server_info_url", &Config::server_info_url);
  config.Field("server_info_channel", &Config::server_info_channel);

  // Argument order matters: the old version comes first, so ("1.9.0", "1.10.0") is true because 10
  // exceeds 9, and equal versions give false.
  registry.Class<UtilClass>("Util", "Holmfast")
      .Static("CompareVersion", &Util::CompareVersion)
      .Doc("CompareVersion", "Whether the version `new` is higher than `old`, numerically part by part.");
}

}  // namespace Holmfast
