// Describes UtilPlatform to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "host/UtilPlatform.h"

namespace Holmfast {

// Uses the same UtilClass type and "Util" name as RegisterUtilScreen, so both add to one script
// class.
void RegisterUtilPlatform(engine::ClassRegistry& registry) {
  auto& c = registry.Class<UtilClass>("Util", "Holmfast");
  c.StaticProperty("ApplicationPlatform", &Util::ApplicationPlatform);
  c.Static("IsIos", &Util::IsIos);
  c.Static("IsAndroid", &Util::IsAndroid);
  c.Static("IsResearchPlatform", &Util::IsResearchPlatform);
  // The lambda's deduced return type drops the reference, so the registry is handed a string copy,
  // not a reference into the client's cached folders.
  c.StaticProperty("DataPath", [] { return Util::DataPath(); });
  c.StaticProperty("AppContentPath", [] { return Util::AppContentPath(); });
  c.StaticProperty("PackagePath", [] { return Util::PackagePath(); });
  c.StaticProperty("LuaConfigPath", [] { return Util::LuaConfigPath(); });
  c.Static("getFullPathForIos", &Util::getFullPathForIos);
  c.Static("createDirectory", &Util::createDirectory);
}

}  // namespace Holmfast
