#pragma once
// Describes AudioClip to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterAudioClip(ClassRegistry& registry);

}  // namespace engine
