#pragma once
// Describes Texture2D to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterTexture2D(ClassRegistry& registry);

}  // namespace engine
