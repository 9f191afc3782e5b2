#pragma once
// Describes AudioSource, AudioListener and AudioRolloffMode to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterAudioSource(ClassRegistry& registry);

}  // namespace engine
