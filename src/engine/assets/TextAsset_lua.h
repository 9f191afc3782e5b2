#pragma once
// Describes TextAsset to the class registry, for scripts.
namespace engine {
class ClassRegistry;

void RegisterTextAsset(ClassRegistry& registry);

}  // namespace engine
