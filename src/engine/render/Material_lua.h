#pragma once
// Describes Material to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterMaterial(ClassRegistry& registry);

}  // namespace engine
