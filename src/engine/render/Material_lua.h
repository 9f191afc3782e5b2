#pragma once
// Describes Material, with the Color and Vector4 values it takes, to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterMaterial(ClassRegistry& registry);

}  // namespace engine
