// Describes VersionCfg to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "host/UtilPlatform.h"
#include "patch/BuildVersionCfg.h"
#include "patch/UtilVersion.h"
#include "patch/VersionCfg.h"

namespace Holmfast {

void RegisterVersionCfg(engine::ClassRegistry& registry) {
  auto& c = registry.Class<VersionCfg>("VersionCfg", "Holmfast");
  c.Constructor<>();
  c.Constructor<std::string>();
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
  c.Property("package_name", [](const VersionCfg& v) { return v.package_name(); });
  c.Property("chanel_name", [](const VersionCfg& v) { return v.chanel_name(); });
  c.Property("soft_version", [](const VersionCfg& v) { return v.soft_version(); });
  c.Property("bugly_appid", [](const VersionCfg& v) { return v.bugly_appid(); });
  c.Property("jpush_app_key", [](const VersionCfg& v) { return v.jpush_app_key(); });
  c.Property("server_info_url", [](const VersionCfg& v) { return v.server_info_url(); });
  c.Property("server_info_channel", &VersionCfg::server_info_channel);

  registry.Class<UtilClass>("Util", "Holmfast")
      .Static("CompareVersion", &Util::CompareVersion)
      .Doc("CompareVersion", "Whether the version `new` is higher than `old`, numerically part by part.");
}

}  // namespace Holmfast
