// Script files: the search paths, the script loader, and require, dofile
// and loadfile through it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "lua/LuaInternal.h"
#include "lua/LuaState.h"

namespace lua {
namespace {
bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}
}  // namespace

namespace detail {

// package.loaders entry: modules through the script loader.
int Binding::Searcher(lua_State* L) {
  State* s = StateUp(L);
  int n = s->SearchModule(L);
  return n < 0 ? s->RaiseError(L) : n;
}

int Binding::DoFile(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  lua_settop(L, 1);
  // On failure the message is already on top, which is where lua_error looks for it.
  if (StateUp(L)->LoadChunk(L, name) != 0) return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  // Index 1 still holds the name, so three results give a top of 4 and a return of 3.
  return lua_gettop(L) - 1;
}

int Binding::LoadFile(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  lua_settop(L, 1);
  if (StateUp(L)->LoadChunk(L, name) == 0) return 1;
  lua_pushnil(L);
  // Puts nil below the message, so the script gets nil, message and no error is raised.
  lua_insert(L, -2);
  return 2;
}

}  // namespace detail

using detail::Binding;

void State::InstallLoader() {
  // require: the preloaded modules, then the script loader; nothing is read
  // from the file system behind the loader's back.
  lua_getglobal(L_, "package");
  lua_newtable(L_);
  lua_getfield(L_, -2, "loaders");
  lua_rawgeti(L_, -1, 1);
  lua_rawseti(L_, -3, 1);
  lua_pop(L_, 1);
  lua_pushlightuserdata(L_, this);
  lua_pushcclosure(L_, &Binding::Searcher, 1);
  lua_rawseti(L_, -2, 2);
  lua_setfield(L_, -2, "loaders");
  lua_pop(L_, 1);
  detail::SetFunction(L_, LUA_GLOBALSINDEX, "dofile", &Binding::DoFile, this);
  detail::SetFunction(L_, LUA_GLOBALSINDEX, "loadfile", &Binding::LoadFile, this);
}

// Trailing slashes are cut so that "scripts/" and "scripts" count as one entry, while a lone "/"
// is kept. A repeated path keeps its earlier place in the search order.
void State::AddSearchPath(std::string path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  if (std::find(searchPaths_.begin(), searchPaths_.end(), path) == searchPaths_.end())
    searchPaths_.push_back(std::move(path));
}

std::optional<std::string> State::ReadFile(std::string_view name) const {
  // A custom loader replaces the search entirely: it gets the name without ".lua" added, and its
  // answer is final.
  if (loader_) return loader_(name);
  std::string file(name);
  if (!EndsWith(file, ".lua")) file += ".lua";
  auto read = [](const std::string& path) -> std::optional<std::string> {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  for (auto& dir : searchPaths_) {
    std::error_code ec;
    std::string path = dir + "/" + file;
    // With the error code, a failed query counts as no file instead of throwing, and the search
    // moves on.
    if (std::filesystem::is_regular_file(path, ec))
      if (auto bytes = read(path)) return bytes;
  }
  std::error_code ec;
  if (std::filesystem::is_regular_file(file, ec)) return read(file);
  return std::nullopt;
}

int State::LoadChunk(lua_State* L, std::string_view name) {
  int status = LUA_ERRFILE;
  try {
    std::optional<std::string> bytes = ReadFile(name);
    if (!bytes) {
      lua_pushfstring(L, "cannot open %s", std::string(name).c_str());
      return LUA_ERRFILE;
    }
    // The "@" marks the chunk name as a file name for Lua's messages: "game/main" becomes
    // "@game/main.lua".
    std::string chunkName = "@" + std::string(name) + (EndsWith(name, ".lua") ? "" : ".lua");
    status = luaL_loadbuffer(L, bytes->data(), bytes->size(), chunkName.c_str());
    // Noted once per name, and also when the chunk did not compile.
    if (std::find(loadedChunks_.begin(), loadedChunks_.end(), chunkName) == loadedChunks_.end())
      loadedChunks_.push_back(std::move(chunkName));
  } catch (const std::exception& e) {
    lua_pushfstring(L, "cannot read %s: %s", std::string(name).c_str(), e.what());
  }
  return status;
}

int State::SearchModule(lua_State* L) {
  size_t len = 0;
  const char* module = lua_tolstring(L, 1, &len);
  if (!module) return 0;
  try {
    std::string name(module, len);
    // "ui.panel" is looked up as "ui/panel".
    std::replace(name.begin(), name.end(), '.', '/');
    int top = lua_gettop(L);
    int status = LoadChunk(L, name);
    if (status == 0) return 1;
    // Tells a missing file from a broken one. For a missing one the returned string makes require
    // go on and add it to its "not found" message.
    if (!ReadFile(name)) {
      lua_settop(L, top);
      lua_pushfstring(L, "\n\tno file '%s' in the script loader", name.c_str());
      return 1;
    }
    // Found but broken: an error of require, as Lua's own searcher does.
    const char* msg = lua_tostring(L, -1);
    // The -1 makes Searcher raise this; returned as a string, it would let require treat the
    // module as not found.
    error_ = std::string("error loading module '") + module + "': " + (msg ? msg : "?");
  } catch (const std::exception& e) {
    error_ = e.what();
  }
  return -1;
}

}  // namespace lua
