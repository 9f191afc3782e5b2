/*
 * Samples the stacks of one Lua state at a time and adds up the counts on the C++ side. Attach
 * runs a small Lua chunk that counts samples in a table inside the state, and keeps the stop
 * function it returns in the registry. Detach calls that function, folds each stack and merges its
 * count into counts_. Samples therefore show in Folded and Write only after Detach, which needs
 * the state still open.
 */
#include "lua/SamplingProfiler.h"

#include <lua.hpp>

#include <fstream>

#include "engine/core/ClientContext.h"
#include "lua/LuaState.h"

namespace lua {
namespace {

// Counts each sample's stack, root first, by module and function; returns
// the function that stops the sampling and gives the counts.
constexpr const char* kSampler = R"(
local interval = ...
local profile = require("jit.profile")
local counts = {}
profile.start("fi" .. interval, function(thread, samples)
  local stack = profile.dumpstack(thread, "F;", -64)
  counts[stack] = (counts[stack] or 0) + samples
end)
return function()
  profile.stop()
  return counts
end
)";

// "@0x55d0;game.lua:Main;game.lua:Step;" as "game.lua:Main;game.lua:Step":
// without the trailing separator and the frames of C functions, which name
// only their address.
std::string FoldedFrames(std::string_view stack) {
  std::string out;
  while (!stack.empty()) {
    const auto end = stack.find(';');
    const std::string_view frame = stack.substr(0, end);
    if (!frame.empty() && !frame.starts_with("@0x")) {
      if (!out.empty()) out += ';';
      out += frame;
    }
    stack = end == std::string_view::npos ? std::string_view{} : stack.substr(end + 1);
  }
  return out.empty() ? "(C)" : out;
}

}  // namespace

SamplingProfiler& SamplingProfiler::OfThisClient() { return engine::ClientContext::Current().Get<SamplingProfiler>(); }

bool SamplingProfiler::Attach(State& state, std::string* error) {
  if (!enabled()) return true;
  // There is room for one state and one stop function, so the previous state's counts are
  // collected first.
  if (attached_) Detach(*attached_);
  lua_State* L = state.L();
  const int top = lua_gettop(L);
  // Either failure, in loading or in running, leaves its message on top of the stack for the lines
  // below.
  if (luaL_loadstring(L, kSampler) != 0 || (lua_pushinteger(L, intervalMs_), lua_pcall(L, 1, 1, 0) != 0)) {
    if (error) *error = std::string("the script profiler did not start: ") + lua_tostring(L, -1);
    lua_settop(L, top);
    return false;
  }
  stopRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
  attached_ = &state;
  return true;
}

void SamplingProfiler::Detach(State& state) {
  if (attached_ != &state) return;
  lua_State* L = state.L();
  const int top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, stopRef_);
  luaL_unref(L, LUA_REGISTRYINDEX, stopRef_);
  // Cleared before the call, so a failing stop function still leaves the profiler detached.
  attached_ = nullptr;
  if (lua_pcall(L, 0, 1, 0) == 0 && lua_istable(L, -1)) {
    for (lua_pushnil(L); lua_next(L, -2) != 0; lua_pop(L, 1)) {
      std::size_t size = 0;
      const char* stack = lua_tolstring(L, -2, &size);
      // Adds, because different stacks can fold to one line: "@0x55d0;game.lua:Main;" and
      // "game.lua:Main;" both give "game.lua:Main".
      if (stack) counts_[FoldedFrames({stack, size})] += lua_tointeger(L, -1);
    }
  }
  lua_settop(L, top);
}

std::string SamplingProfiler::Folded() const {
  std::string out;
  for (const auto& [stack, count] : counts_) out += stack + " " + std::to_string(count) + "\n";
  return out;
}

bool SamplingProfiler::Write(const std::string& path, std::string* error) const {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << Folded();
  // Closing flushes the buffer, so a failed last write shows in the test below.
  file.close();
  if (!file && error) *error = "cannot write the script profile " + path;
  return static_cast<bool>(file);
}

}  // namespace lua
