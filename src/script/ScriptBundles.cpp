#include "script/ScriptBundles.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "engine/assets/AssetBundle.h"
#include "engine/io/Files.h"

namespace Holmfast::ScriptBundles {
namespace fs = std::filesystem;

const std::array<const char*, 25> kNames = {
    "lua/lua.bundle3d",
    "lua/lua_system.bundle3d",
    "lua/lua_system_reflection.bundle3d",
    "lua/lua_marrowgate.bundle3d",
    "lua/lua_common.bundle3d",
    "lua/lua_misc.bundle3d",
    "lua/lua_3rd_cjson.bundle3d",
    "lua/lua_ai.bundle3d",
    "lua/lua_config.bundle3d",
    "lua/lua_config_storyline.bundle3d",
    "lua/lua_config_formation.bundle3d",
    "lua/lua_config_dynamic.bundle3d",
    "lua/lua_datapool.bundle3d",
    "lua/lua_gamelayer.bundle3d",
    "lua/lua_network.bundle3d",
    "lua/lua_object.bundle3d",
    "lua/lua_tools.bundle3d",
    "lua/lua_tools_sdk.bundle3d",
    "lua/lua_ui.bundle3d",
    "lua/lua_template.bundle3d",
    "lua/lua_camera.bundle3d",
    "lua/lua_storyline.bundle3d",
    "lua/lua_storyline_tasks.bundle3d",
    "lua/lua_playerguide.bundle3d",
    "lua/lua_plauerguidecontinue.bundle3d",
};

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

void RemoveAll(std::string& text, const std::string& part) {
  if (part.empty()) return;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

}  // namespace

std::string KeyOf(const std::string& bundleName, const std::string& prefix) {
  std::string key = bundleName;
  RemoveAll(key, prefix);
  RemoveAll(key, ".bundle3d");
  return Lower(key);
}

bool IsKnownKey(const std::string& key) {
  return std::any_of(kNames.begin(), kNames.end(), [&](const char* name) { return KeyOf(name) == key; });
}

ScriptLocation Locate(const std::string& path) {
  auto slash = path.rfind('/');
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  ScriptLocation location{"lua", file};
  if (slash != std::string::npos && slash > 0) {
    std::string dir = Lower(path.substr(0, slash));
    std::replace(dir.begin(), dir.end(), '/', '_');
    location.key += "_" + dir;
  }
  if (!location.entry.ends_with(".lua")) location.entry += ".lua";
  location.entry += ".bytes";
  return location;
}

PackResult Pack(const std::string& sourceDir, const std::string& outDir) {
  if (!fs::is_directory(sourceDir)) throw std::runtime_error(sourceDir + ": not a directory");
  std::map<std::string, engine::AssetBundle::Assets> bundles;
  PackResult result;
  for (auto& item : fs::recursive_directory_iterator(sourceDir)) {
    if (!item.is_regular_file() || item.path().extension() != ".lua") continue;
    std::string relative = fs::relative(item.path(), sourceDir).generic_string();
    ScriptLocation location = Locate(relative);
    auto bytes = engine::files::ReadBytes(item.path().string());
    if (!bytes) throw std::runtime_error(item.path().string() + ": cannot read");
    bundles[location.key][location.entry] = std::move(*bytes);
    ++result.scripts;
  }
  engine::files::CreateDirectories(outDir);
  for (auto& [key, assets] : bundles) {
    if (!IsKnownKey(key)) result.unknownDirs.push_back(key);
    std::string path = outDir + "/" + key + ".bundle3d";
    auto bytes = engine::AssetBundle::Serialize(assets);
    engine::files::WriteAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    result.bundles.push_back(path);
  }
  return result;
}

}  // namespace Holmfast::ScriptBundles
