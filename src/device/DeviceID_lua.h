#pragma once
// Describes DeviceID to the class registry, for scripts.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterDeviceID(engine::ClassRegistry& registry);

}  // namespace Holmfast
