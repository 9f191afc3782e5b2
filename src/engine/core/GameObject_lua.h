#pragma once
// Describes GameObject to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterGameObject(ClassRegistry& registry);

}  // namespace engine
