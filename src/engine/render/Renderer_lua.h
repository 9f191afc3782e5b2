#pragma once
// Describes Renderer and MeshRenderer to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterRenderer(ClassRegistry& registry);

}  // namespace engine
