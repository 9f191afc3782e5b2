// Runs the descriptions of src/engine/assets's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "engine/assets/Classes.h"

namespace engine {

void RegisterTextAsset(ClassRegistry& registry);
void RegisterAssetBundle(ClassRegistry& registry);
void RegisterAssetBundleManifest(ClassRegistry& registry);

void RegisterAssetsClasses(ClassRegistry& registry) {
  RegisterTextAsset(registry);
  RegisterAssetBundle(registry);
  RegisterAssetBundleManifest(registry);
}

}  // namespace engine
