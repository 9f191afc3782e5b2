#pragma once
// The package's built-in resources, and the assets left behind by bundles
// unloaded without their objects.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AssetBundle;
class Object;

class Resources {
 public:
  // The asset `name` (a reference, as content writes it) of the built-in
  // bundle: "resources.bundle3d" in the application data folder (on Android
  // the entry "assets/resources.bundle3d" of the package), read on first use.
  // nullptr when there is no such bundle or asset.
  static std::shared_ptr<Object> Load(const std::string& name);
  // Uses `bundle` as the built-in resources from now on (nullptr: read the
  // package's again on next use).
  static void SetBuiltIn(std::shared_ptr<AssetBundle> bundle);

  // Keeps assets of a bundle unloaded without its objects alive until
  // UnloadUnusedAssets finds nothing else using them.
  static void KeepUnloaded(std::vector<std::shared_ptr<Object>> assets);
  // Releases every kept asset that nothing else holds (a template is held
  // while a live object refers to it); the number released.
  static int UnloadUnusedAssets();
  static int keptCount();
};

}  // namespace engine
