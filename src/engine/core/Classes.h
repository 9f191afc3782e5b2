#pragma once
// The classes of src/engine/core that scripts and content see: one entry that
// describes them all to the class registry.
namespace engine {
class ClassRegistry;

void RegisterCoreClasses(ClassRegistry& registry);

}  // namespace engine
