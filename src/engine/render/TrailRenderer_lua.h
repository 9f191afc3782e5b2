#pragma once
// Describes TrailRenderer to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterTrailRenderer(ClassRegistry& registry);

}  // namespace engine
