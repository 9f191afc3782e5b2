// Describes UtilMd5 to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "host/UtilPlatform.h"
#include "patch/UtilMd5.h"

namespace Holmfast {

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
  c.Doc("md5file", "The MD5 of the file at path, and its length.");
}

}  // namespace Holmfast
