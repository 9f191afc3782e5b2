#pragma once
// Describes AssetBundleManifest to the class registry, for scripts.
namespace engine {
class ClassRegistry;

void RegisterAssetBundleManifest(ClassRegistry& registry);

}  // namespace engine
