// What `holmfast-pack api` writes for editors and the linter, checked
// against the class registry of a real client and a real script state: every
// registered class and member with its type in the annotations, a file Lua
// loads, every global of the state described, and docs/script-api.md in
// agreement with the registry.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/reflect/ClassRegistry.h"
#include "script/ScriptStateFixture.h"
#include "support/DocNames.h"
#include "tools/pack/ScriptApi.h"

namespace {

using Holmfast::pack::LuacheckConfig;
using Holmfast::pack::LuaLsAnnotations;

class ScriptApiTest : public testing_support::ScriptStateFixture {
 protected:
  // The registered class nearest to the end of a dotted name, or nullptr.
  const engine::ClassInfo* OwnerOf(const std::string& name) const {
    for (std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0; dot = name.rfind('.', dot - 1))
      if (const engine::ClassInfo* c = registry.Find(name.substr(0, dot))) return c;
    return nullptr;
  }

  // A member scripts reach on the class or its objects, its own or a base's.
  static bool HasMember(const engine::ClassInfo& c, const std::string& name) {
    if (name == "New") return !c.constructor.overloads.empty();
    if (c.FindMethod(name) || c.FindStatic(name) || c.FindProperty(name) || c.FindStaticProperty(name)) return true;
    for (const engine::ClassInfo* k = &c; k; k = k->BaseClass()) {
      for (const auto& e : k->enums)
        if (e.name == name) return true;
      for (const auto& [value, number] : k->values)
        if (value == name) return true;
    }
    return false;
  }

  const engine::ClassRegistry& registry = engine::ClassRegistry::Instance();
};

// The lines of `text` from the one starting with `first` up to the next
// blank line: a class's block of the annotations.
std::vector<std::string> BlockOf(const std::string& text, const std::string& first) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!inside && line == first) inside = true;
    if (!inside) continue;
    if (line.empty()) break;
    lines.push_back(line);
  }
  return lines;
}

// "---@field name type" with a type, in the block; a name that is no Lua
// identifier ("end") as ["end"].
bool HasTypedField(const std::vector<std::string>& block, const std::string& name) {
  return std::any_of(block.begin(), block.end(), [&](const std::string& l) {
    for (const std::string& start : {"---@field " + name + " ", "---@field [\"" + name + "\"] "})
      if (l.starts_with(start) && l.size() > start.size() && l[start.size()] != ' ') return true;
    return false;
  });
}

// The function line `function Class.name(...)` (or `:`) and, before it, a
// "---@param" with a type for each parameter of its first overload and a
// "---@overload" for each other one; empty when right, else what is wrong.
std::string FunctionFault(const std::vector<std::string>& block, const std::string& head,
                          const engine::FunctionInfo& f) {
  auto at = std::find_if(block.begin(), block.end(), [&](const std::string& l) { return l.starts_with(head); });
  if (at == block.end()) return "no line " + head;
  std::size_t params = 0, overloads = 0;
  for (auto it = at; it != block.begin() && (it - 1)->starts_with("---"); --it) {
    const std::string& doc = *(it - 1);
    std::istringstream words(doc);
    std::string tag, name, type;
    words >> tag >> name >> type;
    if (tag == "---@param" && !type.empty()) ++params;
    if (tag == "---@overload") ++overloads;
  }
  const auto& first = f.overloads.front();
  const std::string described = first.describe();
  const std::size_t expected = described == "()" ? 0 : std::count(described.begin(), described.end(), ',') + 1;
  if (params != expected) return head + ": " + std::to_string(params) + " typed parameters for " + described;
  if (overloads != f.overloads.size() - 1)
    return head + ": " + std::to_string(overloads) + " overloads of " + std::to_string(f.overloads.size() - 1);
  return "";
}

TEST_F(ScriptApiTest, TheAnnotationsNameEveryRegisteredMemberWithItsType) {
  const std::string text = LuaLsAnnotations(registry);
  ASSERT_TRUE(text.starts_with("---@meta\n"));
  std::string faults;
  for (const auto& c : registry.classes()) {
    if (c->kind == engine::ClassInfo::Kind::Enum) {
      const auto block = BlockOf(text, "---@enum " + c->fullName);
      if (block.empty()) faults += c->fullName + ": no ---@enum\n";
      for (const auto& [value, number] : c->values)
        if (std::find(block.begin(), block.end(), "  " + value + " = " + std::to_string(number) + ",") == block.end())
          faults += c->fullName + "." + value + ": not in its enum\n";
      continue;
    }
    std::string head = "---@class " + c->fullName;
    if (const engine::ClassInfo* base = c->BaseClass()) head += " : " + base->fullName;
    const auto block = BlockOf(text, head);
    if (block.empty()) {
      faults += c->fullName + ": no line \"" + head + "\"\n";
      continue;
    }
    for (const auto* list : {&c->properties, &c->staticProperties})
      for (const auto& p : *list)
        if (!HasTypedField(block, p.name)) faults += c->fullName + "." + p.name + ": no typed ---@field\n";
    for (const auto& e : c->enums) {
      if (!HasTypedField(block, e.name)) faults += c->fullName + "." + e.name + ": no typed ---@field\n";
      if (std::find(block.begin(), block.end(), "---@enum " + c->fullName + "." + e.name) == block.end())
        faults += c->fullName + "." + e.name + ": no ---@enum\n";
    }
    auto check = [&](const engine::FunctionInfo& f, const std::string& separator) {
      if (f.overloads.empty()) return;
      const std::string fault = FunctionFault(block, "function " + c->fullName + separator + f.name + "(", f);
      if (!fault.empty()) faults += fault + "\n";
    };
    check(c->constructor, ".");
    for (const auto& f : c->statics) check(f, ".");
    for (const auto& f : c->methods) check(f, ":");
  }
  EXPECT_EQ(faults, "");
}

TEST_F(ScriptApiTest, AMemberDescriptionReachesTheEditorAndResultsAreTyped) {
  const std::string text = LuaLsAnnotations(registry);
  const auto util = BlockOf(text, "---@class Holmfast.Util");
  const std::vector<std::string> expected = {
      "---The MD5 of the file at path, and its length.", "---@param arg1 string", "---@return string",
      "---@return number", "function Holmfast.Util.md5file(arg1) end"};
  auto at = std::search(util.begin(), util.end(), expected.begin(), expected.end());
  EXPECT_NE(at, util.end()) << testing::PrintToString(util);
  const auto vector3 = BlockOf(text, "---@class Engine.Vector3");
  EXPECT_NE(std::find(vector3.begin(), vector3.end(), "---@operator add(Engine.Vector3): Engine.Vector3"),
            vector3.end());
}

// Runs `chunk` (named `name`) in a bare LuaJIT state; the error, or "".
std::string LoadAndRun(lua_State* L, const std::string& chunk, const std::string& name) {
  if (luaL_loadbuffer(L, chunk.data(), chunk.size(), name.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0)
    return lua_tostring(L, -1);
  return "";
}

// The value at a dotted path of globals, pushed; nil when a part is missing.
void PushPath(lua_State* L, const std::string& path) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  std::istringstream parts(path);
  std::string part;
  while (std::getline(parts, part, '.')) {
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_pushnil(L);
      return;
    }
    lua_getfield(L, -1, part.c_str());
    lua_remove(L, -2);
  }
}

// Whether the global `name` is an object: a table whose metatable's __index is a table.
bool IsObject(lua_State* L, const std::string& name) {
  lua_getglobal(L, name.c_str());
  bool object = false;
  if (lua_istable(L, -1) && lua_getmetatable(L, -1)) {
    lua_getfield(L, -1, "__index");
    object = lua_istable(L, -1);
    lua_pop(L, 2);
  }
  lua_pop(L, 1);
  return object;
}

struct BareState {
  BareState() : L(luaL_newstate()) { luaL_openlibs(L); }
  ~BareState() { lua_close(L); }
  lua_State* L;
};

TEST_F(ScriptApiTest, TheAnnotationsLoadInLuaAndMakeATableForEveryClass) {
  BareState lua;
  ASSERT_EQ(LoadAndRun(lua.L, LuaLsAnnotations(registry), "=holmfast-api.lua"), "");
  std::string missing;
  for (const auto& c : registry.classes()) {
    PushPath(lua.L, c->fullName);
    if (!lua_istable(lua.L, -1)) missing += c->fullName + "\n";
    lua_pop(lua.L, 1);
  }
  EXPECT_EQ(missing, "");
}

// Every key that the script state has beyond a bare LuaJIT state, in its
// globals and in the tables they hold (namespaces, class tables, coroutine):
// the annotations define it too, so an editor knows every name scripts can
// reach. Native libraries are reached through require and left out; so are
// the own fields of the runtime's objects (an event's listeners), whose
// members come through their metatable.
TEST_F(ScriptApiTest, EveryGlobalOfARealStateIsAnnotated) {
  lua::State real;
  real.Start();
  BareState bare, annotated;
  ASSERT_EQ(LoadAndRun(annotated.L, LuaLsAnnotations(registry), "=holmfast-api.lua"), "");
  lua_State* L = real.L();
  auto keysOf = [](lua_State* S, const std::string& path) {
    std::set<std::string> keys;
    PushPath(S, path);
    if (lua_istable(S, -1)) {
      lua_pushnil(S);
      while (lua_next(S, -2) != 0) {
        if (lua_type(S, -2) == LUA_TSTRING) keys.insert(lua_tostring(S, -2));
        lua_pop(S, 1);
      }
    }
    lua_pop(S, 1);
    return keys;
  };
  std::string missing;
  const std::set<std::string> libraries = {"package", "_G", "pb", "lpeg", "cjson", "socket"};
  for (const std::string& global : keysOf(L, "_G")) {
    if (libraries.contains(global)) continue;
    const std::set<std::string> standard = keysOf(bare.L, global);
    const std::set<std::string> described = keysOf(annotated.L, global);
    PushPath(annotated.L, global);
    const bool known = !lua_isnil(annotated.L, -1);
    lua_pop(annotated.L, 1);
    if (!known) missing += global + "\n";
    PushPath(bare.L, global);
    const bool isStandard = !lua_isnil(bare.L, -1);
    lua_pop(bare.L, 1);
    if (isStandard && global != "coroutine") continue;
    if (IsObject(L, global)) continue;
    for (const std::string& key : keysOf(L, global))
      if (!standard.contains(key) && !described.contains(key)) missing += global + "." + key + "\n";
  }
  EXPECT_EQ(missing, "");
}

TEST_F(ScriptApiTest, TheLintGlobalsLoadAndListEveryClassWithItsStatics) {
  BareState lua;
  ASSERT_EQ(LoadAndRun(lua.L, LuacheckConfig(registry), "=.luacheckrc"), "");
  std::string missing;
  for (const auto& c : registry.classes()) {
    std::string path = "read_globals";
    std::istringstream parts(c->fullName);
    for (std::string part; std::getline(parts, part, '.');) path += (path == "read_globals" ? "." : ".fields.") + part;
    std::vector<std::string> names;
    for (const auto& f : c->statics) names.push_back(f.name);
    for (const auto& p : c->staticProperties) names.push_back(p.name);
    for (const auto& [value, number] : c->values) names.push_back(value);
    PushPath(lua.L, path);
    if (!lua_istable(lua.L, -1)) missing += c->fullName + "\n";
    lua_pop(lua.L, 1);
    for (const std::string& name : names) {
      PushPath(lua.L, path + ".fields." + name);
      if (!lua_istable(lua.L, -1)) missing += c->fullName + "." + name + "\n";
      lua_pop(lua.L, 1);
    }
  }
  EXPECT_EQ(missing, "");
}

// Every call of the host into a script function, found in src/ by the forms
// the host's code makes them in, is one of the functions the annotations
// give the scripts, so that a new call cannot go undescribed.
TEST_F(ScriptApiTest, EveryScriptFunctionTheHostCallsIsAnnotated) {
  struct Form {
    std::regex call;    // its first group the function, or the module then the function
    const char* table;  // the module, when the form names only the function
  };
  const std::vector<Form> forms = {
      {std::regex(R"re(CallMethod\("(\w*)", "(\w+)")re"), nullptr},
      {std::regex(R"re(CallScript\("(\w+)"\))re"), "networkmgr"},
      {std::regex(R"re(func = "(On\w+)")re"), "networkmgr"},
      {std::regex(R"re(ReportStatistics\("(\w+)")re"), "statistics"},
      {std::regex(R"re(CallGlobal\("(\w+)")re"), ""},
      {std::regex(R"re(CommandFunction = "(\w+)")re"), ""},
  };
  std::set<std::string> annotated;
  for (const auto& hook : Holmfast::pack::ScriptHooks())
    annotated.insert(hook.table.empty() ? std::string(hook.function)
                                        : std::string(hook.table) + "." + std::string(hook.function));
  const std::filesystem::path src =
      std::filesystem::path(HOLMFAST_SCRIPT_API_DOC).parent_path().parent_path() / "src";
  std::set<std::string> called;
  for (const auto& file : std::filesystem::recursive_directory_iterator(src)) {
    if (file.path().extension() != ".cpp" && file.path().extension() != ".h") continue;
    std::ifstream in(file.path());
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    for (const Form& form : forms)
      for (std::sregex_iterator m(text.begin(), text.end(), form.call), end; m != end; ++m) {
        std::string table = form.table ? form.table : (*m)[1].str();
        const std::string function = form.table ? (*m)[1].str() : (*m)[2].str();
        called.insert(table.empty() ? function : table + "." + function);
      }
  }
  ASSERT_TRUE(called.contains("game.OnApplicationQuit") && called.contains("networkmgr.OnConnected"));
  std::string missing;
  for (const std::string& name : called)
    if (!annotated.contains(name)) missing += name + "\n";
  EXPECT_EQ(missing, "") << "the host calls these script functions, which ScriptHooks() does not describe";
  const std::string text = LuaLsAnnotations(registry);
  for (const std::string& name : annotated) EXPECT_NE(text.find("function " + name + "("), std::string::npos) << name;
}

// docs/script-api.md and the registry agree: every class its names blocks
// name is registered (or is one of the runtime's own, which the annotations
// describe) and has the members listed for it, and every registered class
// the page lists shows all of its own members there, on itself or on a
// class derived from it: statics, static and instance properties, methods,
// nested enums and its constructor. An enum's values are listed as the enum.
TEST_F(ScriptApiTest, TheScriptApiPageListsEveryMemberOfTheClassesItShows) {
  std::ifstream page(HOLMFAST_SCRIPT_API_DOC);
  ASSERT_TRUE(page) << HOLMFAST_SCRIPT_API_DOC;
  const auto entries = testing_support::ParseDocNames(page, true).entries;
  std::set<std::string> documented;
  for (const auto& e : entries) {
    if (e.kind == testing_support::DocName::Sample) continue;
    documented.insert(e.expression.empty() ? e.subject : e.subject + "." + e.expression);
  }
  BareState annotated;
  ASSERT_EQ(LoadAndRun(annotated.L, LuaLsAnnotations(registry), "=holmfast-api.lua"), "");
  std::set<std::string> roots;
  for (const auto& c : registry.classes()) roots.insert(c->fullName.substr(0, c->fullName.find('.')));

  std::string faults;
  std::set<const engine::ClassInfo*> shown;
  for (const std::string& name : documented) {
    if (const engine::ClassInfo* c = registry.Find(name)) {
      shown.insert(c);
      continue;
    }
    if (const engine::ClassInfo* owner = OwnerOf(name)) {
      shown.insert(owner);
      // "GetResManager().statistics" is the member GetResManager.
      const std::string member = name.substr(owner->fullName.size() + 1);
      if (!HasMember(*owner, member.substr(0, member.find_first_of(".("))))
        faults += name + ": not a member of the class\n";
      continue;
    }
    if (!roots.contains(name.substr(0, name.find('.')))) continue;
    PushPath(annotated.L, name.substr(0, name.rfind('.')));
    if (!lua_istable(annotated.L, -1)) faults += name + ": its class is not registered\n";
    lua_pop(annotated.L, 1);
  }
  for (const engine::ClassInfo* c : shown) {
    if (c->kind == engine::ClassInfo::Kind::Enum) continue;
    std::vector<std::string> members;
    if (!c->constructor.overloads.empty()) members.push_back("New");
    for (const auto* list : {&c->statics, &c->methods})
      for (const auto& f : *list) members.push_back(f.name);
    for (const auto* list : {&c->properties, &c->staticProperties})
      for (const auto& p : *list) members.push_back(p.name);
    for (const auto& e : c->enums) members.push_back(e.name);
    auto listedOn = [&](const engine::ClassInfo* d, const std::string& m) {
      const std::string full = d->fullName + "." + m;
      auto it = documented.lower_bound(full);
      return it != documented.end() && (*it == full || it->starts_with(full + "."));
    };
    for (const std::string& m : members) {
      const bool listed = std::any_of(shown.begin(), shown.end(),
                                      [&](const engine::ClassInfo* d) { return d->IsA(c) && listedOn(d, m); });
      if (!listed) faults += c->fullName + "." + m + "\n";
    }
  }
  EXPECT_EQ(faults, "") << "docs/script-api.md lacks these names in its names blocks";
}

}  // namespace
