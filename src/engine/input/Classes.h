#pragma once
// The classes of src/engine/input that scripts and content see: one entry that
// describes them all to the class registry.
namespace engine {
class ClassRegistry;

void RegisterInputClasses(ClassRegistry& registry);

}  // namespace engine
