#pragma once
// Describes Animation, its states and AnimationClip to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterAnimation(ClassRegistry& registry);

}  // namespace engine
