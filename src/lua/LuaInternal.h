#pragma once
// Private to src/lua: what the parts of the state's implementation share.
//
//   LuaState.cpp        life, libraries, base scripts, running, errors, function references
//   LuaScriptFiles.cpp  search paths, the script loader, require/dofile/loadfile
//   LuaClasses.cpp      class tables and the metatables of host objects
//   LuaHostCalls.cpp    calls from scripts into the class registry and host functions
//   LuaValues.cpp       Variants and host objects to Lua and back; byte arrays
//   LuaWaits.cpp        coroutine waits
#include <lua.hpp>

#include <cstdint>
#include <memory>

#include "engine/core/Routine.h"
#include "engine/reflect/ClassRegistry.h"
#include "lua/LuaState.h"

namespace lua::detail {

// Marks the metatables of host objects; its value is the object's ClassInfo.
inline char kClassKey;
// Marks the metatables of value tables (vectors, colours); its value is the ClassInfo.
inline char kValueKey;

struct Entry {
  enum Kind : std::uint8_t { Method, Static, Constructor, Getter, Setter, Operator };
  State* state = nullptr;
  const engine::ClassInfo* info = nullptr;
  Kind kind = Method;
  std::size_t index = 0;  // into the declaring class's list (operators: the Operator); stable as it grows
};

struct ClassSlot {
  bool bound = false;
  int metatable = LUA_NOREF;  // of instances
  int table = LUA_NOREF;      // the class table scripts see
  int reader = LUA_NOREF;     // value classes of up to four floats: v -> its floats, padded to four
  int maker = LUA_NOREF;      // and floats -> a new value
};

struct ObjectBox {
  engine::ObjectHandle handle;
};
struct BytesBox {
  engine::ByteArrayPtr bytes;
};
struct CallableBox {
  engine::CallablePtr callable;
};

// Runs C++ work inside a C function; false if it threw. The work's objects
// are gone when this returns, so the caller may raise a Lua error.
template <class F>
bool NoThrow(F&& f) {
  try {
    f();
    return true;
  } catch (...) {
    return false;
  }
}

// table[name] = f, as a closure over `up` when there is one.
inline void SetFunction(lua_State* L, int table, const char* name, lua_CFunction f, void* up = nullptr) {
  if (up) {
    lua_pushlightuserdata(L, up);
    lua_pushcclosure(L, f, 1);
  } else {
    lua_pushcfunction(L, f);
  }
  lua_setfield(L, table < 0 && table > LUA_REGISTRYINDEX ? table - 1 : table, name);
}

// The C functions that scripts call. Each does its C++ work in a State
// member that never throws and leaves no C++ object alive, then raises the
// error, if any, from here.
struct Binding {
  static State* StateUp(lua_State* L) { return static_cast<State*>(lua_touserdata(L, lua_upvalueindex(1))); }

  // LuaState.cpp
  static int Traceback(lua_State* L);  // the message handler of every protected call
  static int Print(lua_State* L);
  static int LogError(lua_State* L);
  static int OpenStandard(lua_State* L);
  static int Panic(lua_State* L);
  struct Query {
    const char* path;
    size_t length;
    int ref;
  };
  static int Lookup(lua_State* L);  // a Query's function under the globals
  struct PathCall {
    const char* path;
    size_t length;
    bool found;
  };
  // A PathCall's function looked up under the globals and called with the
  // arguments above it, leaving its results.
  static int CallPath(lua_State* L);

  // LuaScriptFiles.cpp
  static int Searcher(lua_State* L);
  static int DoFile(lua_State* L);
  static int LoadFile(lua_State* L);

  // LuaClasses.cpp: the metamethods of host objects.
  static int Eq(lua_State* L);
  static int ToString(lua_State* L);
  static int ObjectGc(lua_State* L);

  // LuaHostCalls.cpp
  static int Call(lua_State* L);
  static int Accessor(lua_State* L);
  static int NewIndex(lua_State* L);
  static int StaticIndex(lua_State* L);
  static int StaticNewIndex(lua_State* L);
  static int HostCall(lua_State* L);

  // LuaValues.cpp
  static ObjectBox* ToObject(lua_State* L, int index);  // nullptr unless a host object
  // The class of the value table at `index`, or nullptr.
  static const engine::ClassInfo* ValueClass(lua_State* L, int index);
  static BytesBox* ToBytes(lua_State* L, int index);    // nullptr unless a byte array
  static int BytesIndex(lua_State* L);
  static int BytesNewIndex(lua_State* L);
  static int BytesLen(lua_State* L);
  static int BytesToLuaString(lua_State* L);
  static int BytesToString(lua_State* L);
  static int BytesEq(lua_State* L);
  static int BytesGc(lua_State* L);
  static int BytesNew(lua_State* L);
  static int BytesFromString(lua_State* L);
  static int CallableGc(lua_State* L);

  // LuaWaits.cpp
  static int Wait(lua_State* L);
  static int Stop(lua_State* L);
  static engine::Routine WaitRoutine(std::shared_ptr<Link> link, lua_State* co, int ref, std::uint64_t serial,
                                     int kind, double amount);
};

}  // namespace lua::detail
