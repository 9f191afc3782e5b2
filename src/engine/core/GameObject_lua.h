#pragma once
// Describes GameObject and Transform to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterGameObject(ClassRegistry& registry);

}  // namespace engine
