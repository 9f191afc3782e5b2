#pragma once
// The classes of src/engine/anim that scripts and content see: one entry that
// describes them all to the class registry.
namespace engine {
class ClassRegistry;

void RegisterAnimClasses(ClassRegistry& registry);

}  // namespace engine
