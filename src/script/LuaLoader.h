#pragma once
// The script loader: serves scripts out of the loaded script bundles, by the
// bundle key and entry rule of ScriptBundles.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"

namespace Holmfast {

class LuaLoader {
 public:
  // Bundle mode is always on: every script comes from a bundle.
  bool beZip = true;

  // Adds a loaded bundle under the key of its name ("lua/lua_ui.bundle3d" -> "lua_ui").
  void AddBundleEx(const std::string& bundleName, std::shared_ptr<engine::AssetBundle> bundle);
  // Replaces a bundle by the file of that name in the data directory, if there is one.
  void ReLoadBundle(const std::string& bundleName);
  // The script's bytes, or nothing when no bundle holds it. The names below
  // "holmfast/" are the host's own modules (src/script/modules), the same
  // for every game: require("holmfast.update").
  std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& fileName) const;

  const std::map<std::string, std::shared_ptr<engine::AssetBundle>>& bundles() const { return bundles_; }

 private:
  std::map<std::string, std::shared_ptr<engine::AssetBundle>> bundles_;
};

}  // namespace Holmfast
