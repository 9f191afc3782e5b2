// Describes DeviceID to the class registry, for scripts.
#include "device/DeviceID.h"
#include "engine/reflect/ClassRegistry.h"

namespace Holmfast {

void RegisterDeviceID(engine::ClassRegistry& registry) {
  registry.Class<DeviceID>("DeviceID", "Holmfast").Static("Get", &DeviceID::Get);
}

}  // namespace Holmfast
