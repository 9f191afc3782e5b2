#pragma once
// How the debugger shows a Lua value: a one-line text, its type, and its
// children when it has any (a table's fields, in key order; a host
// object's properties, as its class and the classes it derives from
// register them). Part of the binding runtime: it reads values with the
// Lua C API directly, never running a script's code but the host's own
// getters and __tostring.
#include <lua.hpp>

#include <string>
#include <vector>

namespace debugger {

// `index` as a position from the bottom of L's stack.
inline int AbsIndex(lua_State* L, int index) {
  return index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(L) + index + 1;
}

struct ValueText {
  std::string value;  // "42", "\"text\"", "table (3)", "GameObject: Sparkle"
  std::string type;   // "number", "string", "table", "UnityEngine.GameObject" (the class's full name)
  bool expandable = false;
};

// The value at `index` of L.
ValueText Describe(lua_State* L, int index);

struct Child {
  std::string name;  // "count", "[1]", "[true]"
  int ref = LUA_NOREF;  // the value, referenced in the registry; the caller unrefs it
};
// The children of the value at `index`: a table's fields (numbers first,
// in order, then the rest by name), a host object's registered properties.
std::vector<Child> Children(lua_State* L, int index);

// A child's name back into its key, pushed on L: "[3]" a number, "[true]" a
// boolean, anything else the string. False for a name that names no key.
bool PushKey(lua_State* L, const std::string& name);

}  // namespace debugger
