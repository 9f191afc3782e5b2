#pragma once
// The script bundles of a package: their names, the keys the loader finds
// them by, where a script lives inside them, and how a source tree is packed.
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace Holmfast::ScriptBundles {

// The 25 script bundles, in load order, relative to the package.
extern const std::array<const char*, 25> kNames;
// The list of the package's other script bundles, one name a line, loaded
// after the 25 in its order; written by Pack.
extern const char* const kListName;

// "lua/lua_ui.bundle3d" -> "lua_ui": `prefix` and ".bundle3d" removed, lower case.
std::string KeyOf(const std::string& bundleName, const std::string& prefix = "lua/");
bool IsKnownKey(const std::string& key);

struct ScriptLocation {
  std::string key;    // "lua" or "lua_" + the directory, lower case, "/" -> "_"
  std::string entry;  // the file name + ".lua" when missing, + ".bytes"
};
// Where the script at `path` ("game.lua", "ui/login/panel") is found.
ScriptLocation Locate(const std::string& path);

// "lua/<key>.bundle3d" for a key that is not one of the 25.
std::string ListedName(const std::string& key);
// The bundle names of a list file's text, in its order. A line that is no
// "lua/lua_<name>.bundle3d" with a name free of "/", "\\" and control
// characters (one that could reach outside the package's lua/ folder), one of
// the 25 or a repeat is dropped and named in `refused`.
std::vector<std::string> ParseList(const std::string& text, std::vector<std::string>& refused);

struct PackResult {
  std::vector<std::string> bundles;  // files written
  std::vector<std::string> listed;   // the names written to the list: the bundles beyond the 25
  int scripts = 0;
};
// Packs every *.lua file below `sourceDir` into `<outDir>/<key>.bundle3d`,
// one bundle per directory, and writes the list of the bundles beyond the 25
// to `<outDir>/` + the file name of kListName. Throws std::runtime_error on a
// file error, and when two scripts would be the same entry of one bundle
// ("ui/shop/a.lua" and "ui_shop/a.lua"), before anything is written.
PackResult Pack(const std::string& sourceDir, const std::string& outDir);

}  // namespace Holmfast::ScriptBundles
