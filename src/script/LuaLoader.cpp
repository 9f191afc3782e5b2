/*
 * Finds a script's bytes by name, first among the modules built into the host, then in the loaded
 * bundles. Bundles are held in one map by key; AddBundleEx and ReLoadBundle fill it and ReadFile
 * looks up the key and entry that ScriptBundles::Locate derives.
 */
#include "script/LuaLoader.h"

#include <algorithm>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "patch/GlobalPath.h"
#include "script/ScriptBundles.h"

namespace Holmfast {

// Made by the build from src/script/modules (cmake/EmbedText.cmake).
const std::map<std::string, std::string_view>& BuiltInModuleTexts();

namespace {
constexpr std::string_view kBuiltInPrefix = "holmfast/";

// "holmfast/update" and "holmfast/update.lua" both look up "update.lua". An unknown module gives
// nothing, and ReadFile then goes on to the bundles.
std::optional<std::vector<std::uint8_t>> BuiltInModule(std::string_view fileName) {
  if (!fileName.starts_with(kBuiltInPrefix)) return std::nullopt;
  std::string file(fileName.substr(kBuiltInPrefix.size()));
  if (!file.ends_with(".lua")) file += ".lua";
  const auto& modules = BuiltInModuleTexts();
  auto it = modules.find(file);
  if (it == modules.end()) return std::nullopt;
  return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
}
}  // namespace

void LuaLoader::AddBundleEx(const std::string& bundleName, std::shared_ptr<engine::AssetBundle> bundle) {
  // Keeps null out of the map, because ReadFile dereferences what it finds there. A bundle already
  // under the key is replaced.
  if (!bundle) return;
  bundles_[ScriptBundles::KeyOf(bundleName)] = std::move(bundle);
}

void LuaLoader::ReLoadBundle(const std::string& bundleName) {
  std::string key = ScriptBundles::KeyOf(bundleName, "Lua/");
  std::string lower = bundleName;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  std::string path = GlobalPath::GetLocalPlatFormPath("") + lower;
  if (!engine::files::Exists(path)) return;
  // Without a file the old bundle stays; once the file exists the old one is dropped first, so a
  // failed load leaves the key empty.
  bundles_.erase(key);
  std::string error;
  if (auto bundle = engine::AssetBundle::LoadFromFile(path, error))
    bundles_[key] = std::move(bundle);
  else
    engine::Log::Error(error);
}

std::optional<std::vector<std::uint8_t>> LuaLoader::ReadFile(const std::string& fileName) const {
  if (auto module = BuiltInModule(fileName)) return module;
  auto location = ScriptBundles::Locate(fileName);
  auto it = bundles_.find(location.key);
  if (it == bundles_.end()) return std::nullopt;
  const auto* bytes = it->second->Find(location.entry);
  if (!bytes) return std::nullopt;
  return *bytes;
}

}  // namespace Holmfast
