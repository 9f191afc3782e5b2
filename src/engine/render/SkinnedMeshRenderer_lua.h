#pragma once
// Describes SkinnedMeshRenderer to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterSkinnedMeshRenderer(ClassRegistry& registry);

}  // namespace engine
