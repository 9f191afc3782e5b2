#pragma once
// The script bundles of a package: their names, the keys the loader finds
// them by, where a script lives inside them, and how a source tree is packed.
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace Holmfast::ScriptBundles {

// Every script bundle, in load order, relative to the package.
extern const std::array<const char*, 25> kNames;

// "lua/lua_ui.bundle3d" -> "lua_ui": `prefix` and ".bundle3d" removed, lower case.
std::string KeyOf(const std::string& bundleName, const std::string& prefix = "lua/");
bool IsKnownKey(const std::string& key);

struct ScriptLocation {
  std::string key;    // "lua" or "lua_" + the directory, lower case, "/" -> "_"
  std::string entry;  // the file name + ".lua" when missing, + ".bytes"
};
// Where the script at `path` ("game.lua", "ui/login/panel") is found.
ScriptLocation Locate(const std::string& path);

struct PackResult {
  std::vector<std::string> bundles;       // files written
  std::vector<std::string> unknownDirs;   // directories whose key is not a script bundle
  int scripts = 0;
};
// Packs every *.lua file below `sourceDir` into `<outDir>/<key>.bundle3d`,
// one bundle per directory. Throws std::runtime_error on a file error.
PackResult Pack(const std::string& sourceDir, const std::string& outDir);

}  // namespace Holmfast::ScriptBundles
