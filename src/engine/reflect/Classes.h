#pragma once
// The classes of src/engine/reflect that scripts and content see: one entry that
// describes them all to the class registry.
namespace engine {
class ClassRegistry;

void RegisterReflectClasses(ClassRegistry& registry);

}  // namespace engine
