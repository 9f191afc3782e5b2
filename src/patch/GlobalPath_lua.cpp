#include "engine/ClassRegistry.h"
#include "patch/GlobalPath.h"
#include "patch/UtilMd5.h"
#include "startup/Bindings.h"
#include "startup/UtilPlatform.h"

namespace Holmfast {

void RegisterGlobalPath(engine::ClassRegistry& registry) {
  auto& c = registry.Class<GlobalPath>("GlobalPath", "Holmfast");
  c.StaticField("localPaths", &GlobalPath::localPaths);
  c.Static("LocalExists", &GlobalPath::LocalExists);
  c.Static("PackageExists", &GlobalPath::PackageExists);
  c.Static("GetRelPath", &GlobalPath::GetRelPath);
  c.Static("GetPlatFormPath", &GlobalPath::GetPlatFormPath);
  c.Static("GetLocalPlatFormPath", &GlobalPath::GetLocalPlatFormPath);
  c.Static("GetSrcResPath", &GlobalPath::GetSrcResPath);
  c.Static("GetDrivesInfo", &GlobalPath::GetDrivesInfo);
}

void RegisterUtilMd5(engine::ClassRegistry& registry) {
  auto& c = registry.Class<UtilClass>("Util", "Holmfast");
  c.Static("md5", [](const std::string& source) { return Util::md5(source); });
  c.Static("md5", [](const engine::ByteArrayPtr& bytes) {
    return bytes ? Util::md5(std::span<const std::uint8_t>(*bytes)) : Util::md5(std::string());
  });
  // The length is the out-parameter: md5, length = Util.md5file(path)
  c.Static("md5file", [](const std::string& file) {
    std::int64_t length = 0;
    std::string sum = Util::md5file(file, length);
    return std::make_tuple(sum, length);
  });
}

}  // namespace Holmfast
