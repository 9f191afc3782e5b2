#pragma once
// The classes of src/engine/video that scripts and content see: one entry that
// describes them all to the class registry.
namespace engine {
class ClassRegistry;

void RegisterVideoClasses(ClassRegistry& registry);

}  // namespace engine
