#pragma once
// Describes Animation and its states to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterAnimation(ClassRegistry& registry);

}  // namespace engine
