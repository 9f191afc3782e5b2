#pragma once
// Describes AssetBundle to the class registry, for scripts.
namespace engine {
class ClassRegistry;

void RegisterAssetBundle(ClassRegistry& registry);

}  // namespace engine
