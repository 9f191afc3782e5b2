#pragma once
// Describes VideoTexture to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterVideoTexture(ClassRegistry& registry);

}  // namespace engine
