#pragma once
// Describes Camera and RenderTexture to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterCamera(ClassRegistry& registry);

}  // namespace engine
