/*
 * Exposes AssetBundle to scripts as the class "AssetBundle" in "Engine": its name, loading an
 * asset by name, listing the asset names, and unloading.
 */
#include "engine/AssetBundle_lua.h"

#include "engine/AssetBundle.h"
#include "engine/ClassRegistry.h"

namespace engine {

void RegisterAssetBundle(ClassRegistry& registry) {
  auto& b = registry.Class<AssetBundle>("AssetBundle", "Engine");
  b.Property("name", &AssetBundle::name);
  b.Method("LoadAsset", [](AssetBundle& bundle, const std::string& name) { return bundle.LoadAsset(name); });
  b.Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames);
  b.Method("Unload", &AssetBundle::Unload);
}

}  // namespace engine
