#pragma once
// Describes Input to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterInput(ClassRegistry& registry);

}  // namespace engine
