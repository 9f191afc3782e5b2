// Describes GlobalPath to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "host/UtilPlatform.h"
#include "patch/GlobalPath.h"
#include "patch/UtilMd5.h"

namespace Holmfast {

void RegisterGlobalPath(engine::ClassRegistry& registry) {
  auto& c = registry.Class<GlobalPath>("GlobalPath", "Holmfast");
  // Both lists are registered through their accessor functions, since they belong to a client and
  // have no single fixed address.
  c.StaticField("localPaths", &GlobalPath::localPaths);
  c.StaticField("packageMd5Infos", &GlobalPath::packageMd5Infos);
  c.Static("LocalExists", &GlobalPath::LocalExists);
  c.Static("PackageExists", &GlobalPath::PackageExists);
  c.Static("GetRelPath", &GlobalPath::GetRelPath);
  c.Static("GetPlatFormPath", &GlobalPath::GetPlatFormPath);
  c.Static("GetLocalPlatFormPath", &GlobalPath::GetLocalPlatFormPath);
  c.Static("GetSrcResPath", &GlobalPath::GetSrcResPath);
  c.Static("GetDrivesInfo", &GlobalPath::GetDrivesInfo);

  // doLuaToolFilePath is a free function in namespace Util, so UtilClass serves as the type to
  // register it on. The lambda returns the string by value, and without a setter scripts can only
  // read it.
  registry.Class<UtilClass>("Util", "Holmfast").StaticProperty("doLuaToolFilePath", [] {
    return Util::doLuaToolFilePath();
  });
}

}  // namespace Holmfast
