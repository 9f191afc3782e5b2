/*
 * Maps script paths to a bundle key and an entry, and packs a source folder into bundles by that
 * mapping. Pack and the script loader both go through Locate, so a script is looked up where it
 * was packed; a change there needs the bundles packed again. Keys beyond the fixed names are
 * written by Pack to a list file, which ParseList checks and reads back at the start.
 */
#include "script/ScriptBundles.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "engine/assets/AssetBundle.h"
#include "engine/io/Files.h"

namespace Holmfast::ScriptBundles {
namespace fs = std::filesystem;

// LuaManager adds the bundles in this order. IsKnownKey compares exact spellings, so altering a
// name here makes Pack treat the old key as an extra bundle and put it in the list.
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

const char* const kListName = "lua/bundleList.txt";

namespace {

constexpr std::string_view kFolder = "lua/", kExtension = ".bundle3d";

// A key that names a file directly in the lua/ folder.
bool IsListableKey(std::string_view key) {
  // "lua_" alone is too short. Separators would lead out of the folder, and a control character
  // such as a line break would split the entry in the list.
  return key.starts_with("lua_") && key.size() > 4 &&
         std::none_of(key.begin(), key.end(), [](unsigned char c) { return c == '/' || c == '\\' || c < 0x20; });
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

void RemoveAll(std::string& text, const std::string& part) {
  // An empty part would match at the same place forever.
  if (part.empty()) return;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

}  // namespace

// Prefix and extension are removed before lowering, so they match only in the case given:
// "Lua/Lua_UI.bundle3d" with the prefix "Lua/" becomes "Lua_UI", then "lua_ui".
std::string KeyOf(const std::string& bundleName, const std::string& prefix) {
  std::string key = bundleName;
  RemoveAll(key, prefix);
  RemoveAll(key, ".bundle3d");
  return Lower(key);
}

bool IsKnownKey(const std::string& key) {
  return std::any_of(kNames.begin(), kNames.end(), [&](const char* name) { return KeyOf(name) == key; });
}

// "UI/Login/LoginView" gives the key "lua_ui_login" and the entry "LoginView.lua.bytes";
// "game.lua" has no folder and gives "lua" and "game.lua.bytes". Folders are lowered, but the file
// name keeps its case, so a request must spell it as packed.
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

std::string ListedName(const std::string& key) { return std::string(kFolder) + key + std::string(kExtension); }

std::vector<std::string> ParseList(const std::string& text, std::vector<std::string>& refused) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // Accepts lists saved with Windows line ends.
    if (line.ends_with('\r')) line.pop_back();
    if (line.empty()) continue;
    std::string_view key(line);
    const bool shaped = key.starts_with(kFolder) && key.ends_with(kExtension);
    // "lua/lua_event.bundle3d" leaves "lua_event". The lengths cannot underflow: the folder ends
    // in a slash, which the extension lacks, so the two never overlap.
    if (shaped) key = key.substr(kFolder.size(), key.size() - kFolder.size() - kExtension.size());
    // Capitals are refused because Locate makes only lower-case keys. Known keys and repeated
    // lines are refused so that no bundle is loaded twice.
    if (!shaped || !IsListableKey(key) || key != Lower(std::string(key)) || IsKnownKey(std::string(key)) ||
        std::find(names.begin(), names.end(), line) != names.end())
      refused.push_back(line);
    else
      names.push_back(line);
  }
  return names;
}

// Collects and checks every script before writing, so a name clash or an unreadable script throws
// with the output folder untouched.
PackResult Pack(const std::string& sourceDir, const std::string& outDir) {
  if (!fs::is_directory(sourceDir)) throw std::runtime_error(sourceDir + ": not a directory");
  std::map<std::string, engine::AssetBundle::Assets> bundles;
  std::map<std::string, std::string> sourceOf;  // "key/entry" -> the script packed there
  PackResult result;
  for (auto& item : fs::recursive_directory_iterator(sourceDir)) {
    if (!item.is_regular_file() || item.path().extension() != ".lua") continue;
    // The generic form has forward slashes on every platform, which Locate needs to split off the
    // folders.
    std::string relative = fs::relative(item.path(), sourceDir).generic_string();
    ScriptLocation location = Locate(relative);
    // Scripts directly in sourceDir get the key "lua", which passes only as a known key, since a
    // listable one starts with "lua_".
    if (!IsKnownKey(location.key) && !IsListableKey(location.key))
      throw std::runtime_error(relative + ": its folder makes the bundle key " + location.key +
                               ", which cannot name a file of the lua/ folder");
    // Different folders can meet in one key: "a/b/x.lua" and "a_b/x.lua" both become "x.lua.bytes"
    // of "lua_a_b". Without this test the later one would silently replace the earlier.
    auto [at, fresh] = sourceOf.emplace(location.key + "/" + location.entry, relative);
    if (!fresh)
      throw std::runtime_error(relative + " and " + at->second + " would both be " + location.entry + " of " +
                               ListedName(location.key) + "; rename one of their folders");
    auto bytes = engine::files::ReadBytes(item.path().string());
    if (!bytes) throw std::runtime_error(item.path().string() + ": cannot read");
    bundles[location.key][location.entry] = std::move(*bytes);
    ++result.scripts;
  }
  engine::files::CreateDirectories(outDir);
  std::string list;
  // The map yields the keys sorted, so the list does not depend on the order in which the
  // directory was read. It is written after the bundles it names.
  for (auto& [key, assets] : bundles) {
    if (!IsKnownKey(key)) {
      result.listed.push_back(ListedName(key));
      list += result.listed.back() + "\n";
    }
    std::string path = outDir + "/" + key + ".bundle3d";
    auto bytes = engine::AssetBundle::Serialize(assets);
    engine::files::WriteAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    result.bundles.push_back(path);
  }
  // Written even when empty, so that a list of an earlier pack names no bundle that is gone.
  engine::files::WriteAtomic(outDir + "/" + fs::path(kListName).filename().string(), list);
  return result;
}

}  // namespace Holmfast::ScriptBundles
