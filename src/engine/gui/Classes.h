#pragma once
// The classes of src/engine/gui that scripts and content see: one entry that
// describes them all to the class registry.
namespace engine {
class ClassRegistry;

void RegisterGuiClasses(ClassRegistry& registry);

}  // namespace engine
