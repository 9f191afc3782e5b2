#include "debugger/ValueView.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>

#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/ClassRegistry.h"
#include "lua/LuaState.h"

namespace debugger {

namespace {

// tostring(v), for values whose metatable says how; nothing when it fails.
bool ToStringMeta(lua_State* L, int index, std::string& out) {
  index = AbsIndex(L, index);
  if (!luaL_getmetafield(L, index, "__tostring")) return false;
  lua_pushvalue(L, index);
  const bool ok = lua_pcall(L, 1, 1, 0) == 0 && lua_isstring(L, -1);
  if (ok) out = lua_tostring(L, -1);
  lua_pop(L, 1);
  return ok;
}

std::string Quoted(const char* s, size_t n) {
  std::string out = "\"";
  for (size_t i = 0; i < n; ++i) {
    const char c = s[i];
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string NumberText(lua_Number n) {
  char text[32];
  std::snprintf(text, sizeof text, "%.14g", n);
  return text;
}

int CountFields(lua_State* L, int index) {
  int n = 0;
  lua_pushnil(L);
  while (lua_next(L, index)) {
    lua_pop(L, 1);
    ++n;
  }
  return n;
}

int GetField(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}

}  // namespace

ValueText Describe(lua_State* L, int index) {
  index = AbsIndex(L, index);
  lua_checkstack(L, 8);
  ValueText text;
  text.type = luaL_typename(L, index);
  switch (lua_type(L, index)) {
    case LUA_TNIL: text.value = "nil"; break;
    case LUA_TBOOLEAN: text.value = lua_toboolean(L, index) ? "true" : "false"; break;
    case LUA_TNUMBER: text.value = NumberText(lua_tonumber(L, index)); break;
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, index, &n);
      text.value = Quoted(s, n);
      break;
    }
    case LUA_TTABLE: {
      const int fields = CountFields(L, index);
      if (!ToStringMeta(L, index, text.value)) text.value = "table (" + std::to_string(fields) + ")";
      text.expandable = fields > 0;
      break;
    }
    case LUA_TFUNCTION: {
      lua_Debug ar;
      lua_pushvalue(L, index);
      lua_getinfo(L, ">S", &ar);
      text.value = *ar.what == 'C' ? "function (host)"
                                   : "function " + std::string(ar.short_src) + ":" + std::to_string(ar.linedefined);
      break;
    }
    default:
      if (const engine::ClassInfo* info = lua::State::HostClassOf(L, index)) {
        text.type = info->fullName;
        text.expandable = true;
        if (!ToStringMeta(L, index, text.value)) text.value = info->fullName;
      } else if (!ToStringMeta(L, index, text.value)) {
        text.value = luaL_typename(L, index);
      }
  }
  return text;
}

std::vector<Child> Children(lua_State* L, int index) {
  index = AbsIndex(L, index);
  lua_checkstack(L, 8);
  std::vector<Child> children;
  if (lua_type(L, index) == LUA_TTABLE) {
    struct Field {
      bool numeric;
      lua_Number number;
      Child child;
    };
    std::vector<Field> fields;
    lua_pushnil(L);
    while (lua_next(L, index)) {
      Field field{lua_type(L, -2) == LUA_TNUMBER, 0, {}};
      if (field.numeric) {
        field.number = lua_tonumber(L, -2);
        field.child.name = "[" + NumberText(field.number) + "]";
      } else if (lua_type(L, -2) == LUA_TSTRING) {
        field.child.name = lua_tostring(L, -2);
      } else {
        field.child.name = "[" + Describe(L, -2).value + "]";
      }
      field.child.ref = luaL_ref(L, LUA_REGISTRYINDEX);
      fields.push_back(std::move(field));
    }
    std::stable_sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) {
      if (a.numeric != b.numeric) return a.numeric;
      return a.numeric ? a.number < b.number : a.child.name < b.child.name;
    });
    for (auto& field : fields) children.push_back(std::move(field.child));
    return children;
  }
  std::set<std::string> seen;
  for (const engine::ClassInfo* info = lua::State::HostClassOf(L, index); info;
       info = info->baseType ? info->registry.Find(*info->baseType) : nullptr) {
    for (const auto& property : info->properties) {
      if (!seen.insert(property.name).second) continue;
      lua_pushcfunction(L, GetField);
      lua_pushvalue(L, index);
      lua_pushstring(L, property.name.c_str());
      if (lua_pcall(L, 2, 1, 0) != 0) {
        // A getter that fails shows why, in the property's place.
        const std::string why = lua_tostring(L, -1) ? lua_tostring(L, -1) : "error";
        lua_pop(L, 1);
        lua_pushstring(L, ("<" + why + ">").c_str());
      }
      children.push_back(Child{property.name, luaL_ref(L, LUA_REGISTRYINDEX)});
    }
  }
  std::sort(children.begin(), children.end(), [](const Child& a, const Child& b) { return a.name < b.name; });
  return children;
}

bool PushKey(lua_State* L, const std::string& name) {
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
    const std::string inner = name.substr(1, name.size() - 2);
    if (inner == "true" || inner == "false") {
      lua_pushboolean(L, inner == "true");
      return true;
    }
    double number = 0;
    auto [ptr, ec] = std::from_chars(inner.data(), inner.data() + inner.size(), number);
    if (ec != std::errc() || ptr != inner.data() + inner.size()) return false;
    lua_pushnumber(L, number);
    return true;
  }
  lua_pushlstring(L, name.data(), name.size());
  return true;
}

}  // namespace debugger
