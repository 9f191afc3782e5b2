#pragma once
// Describes Texture to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterTexture(ClassRegistry& registry);

}  // namespace engine
