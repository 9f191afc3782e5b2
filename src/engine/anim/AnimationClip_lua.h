#pragma once
// Describes AnimationClip and WrapMode to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterAnimationClip(ClassRegistry& registry);

}  // namespace engine
