#pragma once
// Describes LineRenderer to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterLineRenderer(ClassRegistry& registry);

}  // namespace engine
