#pragma once
// Describes Vector2, Vector4 and Color to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterRenderMath(ClassRegistry& registry);

}  // namespace engine
