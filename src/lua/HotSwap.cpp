/*
 * Runs a Lua chunk that executes changed scripts again inside the live state and grafts the
 * results onto what is already there. The C++ side builds an array of script records, calls the
 * chunk once under lua_pcall and turns the two returned tables into a SwapOutcome. For each script
 * the chunk finds its module keys, runs the new source, pools the old upvalues, joins the new
 * functions to them and then merges. The merge has to come last, because it overwrites the old
 * functions through which the old state is found. A script that fails to load or run adds an
 * error, and the loop goes on.
 */
#include "lua/HotSwap.h"

#include <lua.hpp>

#include "lua/LuaState.h"

namespace lua {
namespace {

// Given an array of { path, source, global }, swaps each script in; returns
// the names swapped and the errors.
constexpr const char* kSwap = R"lua(
local scripts = ...
local loaded = package.loaded
local getupvalue, upvaluejoin = debug.getupvalue, debug.upvaluejoin

-- The keys of package.loaded that name the script at `path`.
local function moduleKeys(path)
  local keys = {}
  for key in pairs(loaded) do
    if type(key) == "string" then
      local file = key:gsub("%.", "/")
      if not file:find("%.lua$") then file = file .. ".lua" end
      if file == path then keys[#keys + 1] = key end
    end
  end
  table.sort(keys)
  return keys
end

-- visit(f, i, name, held) for each upvalue of every function reachable from `value`.
local function eachUpvalue(value, visit, seen)
  if seen[value] then return end
  seen[value] = true
  if type(value) == "function" then
    for i = 1, math.huge do
      local name, held = getupvalue(value, i)
      if not name then break end
      visit(value, i, name, held)
      if type(held) == "table" or type(held) == "function" then eachUpvalue(held, visit, seen) end
    end
  elseif type(value) == "table" then
    for _, v in pairs(value) do
      if type(v) == "function" or type(v) == "table" then eachUpvalue(v, visit, seen) end
    end
  end
end

-- Every upvalue that holds state (no function) of the old functions
-- reachable from `value`, by name: the old script's state.
local function collectState(value, pool)
  eachUpvalue(value, function(f, i, name, held)
    if type(held) ~= "function" and pool[name] == nil then pool[name] = { f, i } end
  end, {})
end

-- Joins the state upvalues of the new functions reachable from `value` to the pool's.
local function keepState(value, pool)
  eachUpvalue(value, function(f, i, name, held)
    local old = pool[name]
    if old and type(held) ~= "function" then upvaluejoin(f, i, old[1], old[2]) end
  end, {})
end

-- The new table's values into the old one, a table in both merged in turn,
-- so that every table keeps its identity; keys only the old has stay.
local function merge(old, new, seen)
  if seen[old] then return end
  seen[old] = true
  for k, v in pairs(new) do
    local was = rawget(old, k)
    if type(v) == "table" and type(was) == "table" then
      merge(was, v, seen)
    else
      rawset(old, k, v)
    end
  end
end

-- `into` takes what `fresh` brought; returns what stands now.
local function swapValue(into, fresh)
  if type(into) == "table" and type(fresh) == "table" then
    merge(into, fresh, {})
    return into
  end
  return fresh
end

local swapped, errors = {}, {}
for _, script in ipairs(scripts) do
  local keys = moduleKeys(script.path)
  if #keys > 0 or script.global then
    local chunk, err = loadstring(script.source, "@" .. script.path)
    local caught = {}
    local before = {}
    if chunk and #keys == 0 then
      -- A script run for its globals: its assignments are caught, its reads see them or the globals.
      setfenv(chunk, setmetatable({}, {
        __index = function(_, k) local v = caught[k] if v ~= nil then return v end return _G[k] end,
        __newindex = function(_, k, v) caught[k] = v end,
      }))
    end
    local ok, result = false, err
    if chunk then ok, result = pcall(chunk, keys[1]) end
    if not ok then
      errors[#errors + 1] = script.path .. ": " .. tostring(result)
    else
      local pool = {}
      if #keys > 0 then
        collectState(loaded[keys[1]], pool)
        keepState(result, pool)
        local now = swapValue(loaded[keys[1]], result == nil and true or result)
        for _, key in ipairs(keys) do loaded[key] = now; swapped[#swapped + 1] = key end
      else
        for name in pairs(caught) do collectState(_G[name], pool) end
        for _, value in pairs(caught) do keepState(value, pool) end
        for name, value in pairs(caught) do rawset(_G, name, swapValue(rawget(_G, name), value)) end
        swapped[#swapped + 1] = (script.path:gsub("%.lua$", ""))
      end
    end
  end
end
return swapped, errors
)lua";

// lua_tostring gives null for an element that is neither a string nor a number, and such an
// element is skipped. The text is copied before the pop, after which Lua may collect it.
std::vector<std::string> Strings(lua_State* L, int index) {
  std::vector<std::string> out;
  for (int i = 1, n = static_cast<int>(lua_objlen(L, index)); i <= n; ++i) {
    lua_rawgeti(L, index, i);
    if (const char* text = lua_tostring(L, -1)) out.emplace_back(text);
    lua_pop(L, 1);
  }
  return out;
}

}  // namespace

// Each return path restores `top`, so the caller's stack is left as it was. If the chunk itself
// raises, the outcome holds that one message and no names.
SwapOutcome HotSwap(State& state, const std::vector<ChangedScript>& scripts) {
  lua_State* L = state.L();
  const int top = lua_gettop(L);
  SwapOutcome outcome;
  if (luaL_loadstring(L, kSwap) != 0) {
    outcome.errors.emplace_back(lua_tostring(L, -1));
    lua_settop(L, top);
    return outcome;
  }
  lua_createtable(L, static_cast<int>(scripts.size()), 0);
  int i = 0;
  for (const ChangedScript& script : scripts) {
    lua_createtable(L, 0, 3);
    // The explicit lengths let a path or source with embedded zero bytes arrive whole.
    lua_pushlstring(L, script.path.data(), script.path.size());
    lua_setfield(L, -2, "path");
    lua_pushlstring(L, script.source.data(), script.source.size());
    lua_setfield(L, -2, "source");
    // The chunk uses this flag only when package.loaded has no key for the path. A script with
    // neither a key nor the flag is passed over, with no name and no error.
    lua_pushboolean(L, state.filesRun().contains(script.path));
    lua_setfield(L, -2, "global");
    // lua_rawseti pops the record, so the array is on top again for the next one. The first index
    // is 1, as ipairs in the chunk expects.
    lua_rawseti(L, -2, ++i);
  }
  // The two results replace the chunk and its argument: with top = 5 the names land in slot 6 and
  // the errors in slot 7.
  if (lua_pcall(L, 1, 2, 0) != 0) {
    outcome.errors.emplace_back(lua_tostring(L, -1));
  } else {
    outcome.swapped = Strings(L, top + 1);
    outcome.errors = Strings(L, top + 2);
  }
  lua_settop(L, top);
  return outcome;
}

}  // namespace lua
