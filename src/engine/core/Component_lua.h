#pragma once
// Describes Component to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterComponent(ClassRegistry& registry);

}  // namespace engine
