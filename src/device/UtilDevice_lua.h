#pragma once
// Describes Util's vibration and network type to the class registry, for scripts.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterUtilDevice(engine::ClassRegistry& registry);

}  // namespace Holmfast
