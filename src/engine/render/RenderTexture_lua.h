#pragma once
// Describes RenderTexture to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterRenderTexture(ClassRegistry& registry);

}  // namespace engine
