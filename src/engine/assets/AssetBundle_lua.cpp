// Describes AssetBundle to the class registry, for scripts.
#include "engine/assets/AssetBundle.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {

void RegisterAssetBundle(ClassRegistry& registry) {
  auto& b = registry.Class<AssetBundle>("AssetBundle", "Engine");
  b.Property("name", &AssetBundle::name);
  b.Method("LoadAsset", [](AssetBundle& bundle, const std::string& name) { return bundle.LoadAsset(name); });
  b.Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames);
  b.Method("Unload", &AssetBundle::Unload);
}

}  // namespace engine
