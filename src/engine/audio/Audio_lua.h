#pragma once
// Describes AudioClip, AudioSource and AudioListener to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterAudio(ClassRegistry& registry);

}  // namespace engine
