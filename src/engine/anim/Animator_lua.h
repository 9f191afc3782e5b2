#pragma once
// Describes Animator and AnimatorStateInfo to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterAnimator(ClassRegistry& registry);

}  // namespace engine
