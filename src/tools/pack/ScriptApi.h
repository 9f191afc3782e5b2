#pragma once
// What an editor and a linter need to know of the script interface, made
// from the class registry the host fills (every class, namespace, member
// with its type, overloads, statics and enums), the runtime's own globals
// and the scripts' functions the host calls:
//
//   OUT/.holmfast/holmfast-api.lua   annotations in the Lua language server's format
//   OUT/.luarc.json                  points the language server at them
//   OUT/.luacheckrc                  the globals and their fields, for luacheck
//
// `holmfast-pack api OUT` writes them (docs/editor.md).
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace engine {
class ClassRegistry;
}

namespace Holmfast::pack {

// A function of the scripts' own that the host calls: "game.Main", or a
// global one ("logMsg") when `table` is empty.
struct ScriptHook {
  std::string_view table;
  std::string_view function;
  std::string_view params;  // "startType: string, p1: integer"
  std::string_view doc;
};
std::span<const ScriptHook> ScriptHooks();

// The annotation file: "---@meta", then a "---@class" (or "---@enum") per
// registered class with its fields, functions, overloads and operators.
std::string LuaLsAnnotations(const engine::ClassRegistry& registry);
// A luacheck configuration: the host's classes as read-only globals with
// their fields (settable where a static property is), the script tables
// the host calls as globals the scripts define.
std::string LuacheckConfig(const engine::ClassRegistry& registry);

struct ScriptApiFiles {
  std::size_t classes = 0;
  std::string annotations, luarc, luacheckrc;  // the paths written
};
// Writes the three files below `outDir`, creating it when missing. Throws
// std::runtime_error, writing nothing, when one of them is there and was
// not written by this function (a team's own .luacheckrc).
ScriptApiFiles WriteScriptApi(const engine::ClassRegistry& registry, const std::string& outDir);

}  // namespace Holmfast::pack
