#pragma once
// The classes of src/device that scripts and content see: one entry that
// describes them all to the class registry.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterDeviceClasses(engine::ClassRegistry& registry);

}  // namespace Holmfast
