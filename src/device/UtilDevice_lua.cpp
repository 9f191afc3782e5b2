// Describes Util's vibration and network type to the class registry, for scripts.
#include "device/UtilDevice.h"
#include "engine/reflect/ClassRegistry.h"
#include "host/UtilPlatform.h"

namespace Holmfast {

void RegisterUtilDevice(engine::ClassRegistry& registry) {
  auto& c = registry.Class<UtilClass>("Util", "Holmfast");
  c.Static("Vibrate", &Util::Vibrate);
  c.StaticProperty("NetType", &Util::NetType);
}

}  // namespace Holmfast
