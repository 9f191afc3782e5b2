#pragma once
// The classes of src/engine/device that scripts and content see: one entry that
// describes them all to the class registry.
namespace engine {
class ClassRegistry;

void RegisterDeviceClasses(ClassRegistry& registry);

}  // namespace engine
