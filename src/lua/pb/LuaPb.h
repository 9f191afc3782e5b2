#pragma once
// The `pb` Lua module: protocol buffers for scripts, over libprotobuf's
// descriptor pool and dynamic messages. Script API and type mapping: docs/pb.md.
#include <lua.hpp>

// Returns the module table (load, encode, decode); sets no globals. Every open
// in one state shares that state's pool of loaded types, which lua_close frees.
extern "C" int luaopen_pb(lua_State* L);
