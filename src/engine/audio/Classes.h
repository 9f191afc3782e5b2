#pragma once
// The classes of src/engine/audio that scripts and content see: one entry that
// describes them all to the class registry.
namespace engine {
class ClassRegistry;

void RegisterAudioClasses(ClassRegistry& registry);

}  // namespace engine
