#pragma once
// Describes AnimatorController to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterAnimatorController(ClassRegistry& registry);

}  // namespace engine
