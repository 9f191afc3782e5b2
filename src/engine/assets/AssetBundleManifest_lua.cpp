// Describes AssetBundleManifest to the class registry, for scripts.
#include "engine/assets/AssetBundleManifest.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {

// The lambdas take a std::string and pass it on as the string_view the methods expect; the view is
// needed only during the call, as the results are copies.
void RegisterAssetBundleManifest(ClassRegistry& registry) {
  auto& m = registry.Class<AssetBundleManifest>("AssetBundleManifest", "Engine");
  m.Method("GetAllAssetBundles", &AssetBundleManifest::GetAllAssetBundles);
  m.Method("GetAllDependencies", [](const AssetBundleManifest& manifest, const std::string& bundle) {
    return manifest.GetAllDependencies(bundle);
  });
  m.Method("GetDirectDependencies", [](const AssetBundleManifest& manifest, const std::string& bundle) {
    return manifest.GetDirectDependencies(bundle);
  });
  // An unknown bundle gives scripts an empty string, the same as a listed bundle stored without a
  // hash.
  m.Method("GetAssetBundleHash", [](const AssetBundleManifest& manifest, const std::string& bundle) {
    return manifest.GetAssetBundleHash(bundle);
  });
}

}  // namespace engine
