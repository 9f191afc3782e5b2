#pragma once
// Describes LayerMask to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterLayerMask(ClassRegistry& registry);

}  // namespace engine
