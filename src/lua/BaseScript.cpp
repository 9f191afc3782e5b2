/*
 * Holds Lua source that is run inside a state. The coroutine and event chunks install globals,
 * while the others return functions or a table. A wait must reach the host before the coroutine
 * yields, since that record is what gets it resumed. Raising an event fixes its loop bound at the
 * start and counts nesting in `depth`; removal only marks a listener, and the list is compacted
 * once depth is back to 0, so indices stay valid for a raise in progress. The fast accessors try
 * the FFI call first and fall through to the slow path when it returns 0.
 */
#include "lua/BaseScript.h"

namespace lua::base_script {

// The waits only record what the coroutine waits for; the host's frame loop
// resumes it (with the frame's scaled time for coroutine.wait), so time scale,
// fixed steps and the end of the frame mean what they mean for host routines.
const char* const kCoroutines = R"lua(
local host = ...
local create, resume, running, yield = coroutine.create, coroutine.resume, coroutine.running, coroutine.yield
local traceback, tostring, error = debug.traceback, tostring, error
local wait, stop, log_error = host.wait, host.stop, host.log_error

local SECONDS, FRAMES, FIXED_STEP, END_OF_FRAME = 0, 1, 2, 3

local function current(name)
  local co = running()
  if co == nil then error("coroutine." .. name .. " must be called inside a coroutine", 3) end
  return co
end

-- Runs f as a coroutine up to its first wait; an error is logged with the
-- coroutine's traceback.
function coroutine.start(f, ...)
  local co = create(f)
  local ok, err = resume(co, ...)
  if not ok then log_error(traceback(co, tostring(err))) end
  return co
end

-- Waits that many seconds of scaled game time.
function coroutine.wait(seconds)
  wait(current("wait"), SECONDS, seconds or 0)
  return yield()
end

-- Waits for the next frame (or that many frames).
function coroutine.step(frames)
  wait(current("step"), FRAMES, frames or 1)
  return yield()
end

function coroutine.waitforfixedupdate()
  wait(current("waitforfixedupdate"), FIXED_STEP, 0)
  return yield()
end

function coroutine.waitforendofframe()
  wait(current("waitforendofframe"), END_OF_FRAME, 0)
  return yield()
end

-- Cancels the coroutine's pending wait: it is never resumed by the host again.
function coroutine.stop(co)
  if co ~= nil then stop(co) end
end
)lua";

// Listeners run in the order they were added, each protected: a failing one
// is logged and the others still run. Listeners added while the event runs
// join from its next raise; removed ones are skipped at once.
const char* const kEvents = R"lua(
local host = ...
local setmetatable, type, error, xpcall, tostring = setmetatable, type, error, xpcall, tostring
local traceback = debug.traceback
local log_error = host.log_error

local function handler(message)
  return traceback(tostring(message), 2)
end

local Event = {}
Event.__index = Event

local function compact(self)
  local list, n, j = self.list, self.n, 0
  for i = 1, n do
    local h = list[i]
    if not h.removed then
      j = j + 1
      list[j] = h
    end
  end
  for i = j + 1, n do list[i] = nil end
  self.n = j
  self.dirty = false
end

-- Adds a listener: func(self, ...) when self is given, else func(...).
function Event:Add(func, self_)
  if type(func) ~= "function" then error(self.name .. ":Add takes a function", 2) end
  local n = self.n + 1
  self.list[n] = { func = func, obj = self_ }
  self.n = n
end

function Event:Remove(func, self_)
  local list = self.list
  for i = 1, self.n do
    local h = list[i]
    if not h.removed and h.func == func and h.obj == self_ then
      h.removed = true
      self.dirty = true
      break
    end
  end
  if self.dirty and self.depth == 0 then compact(self) end
end

function Event:Count()
  local count = 0
  for i = 1, self.n do
    if not self.list[i].removed then count = count + 1 end
  end
  return count
end

function Event:Clear()
  for i = 1, self.n do self.list[i].removed = true end
  self.dirty = self.n > 0
  if self.depth == 0 then compact(self) end
end

Event.__call = function(self, ...)
  self.depth = self.depth + 1
  local list = self.list
  for i = 1, self.n do
    local h = list[i]
    if not h.removed then
      local ok, err
      if h.obj ~= nil then
        ok, err = xpcall(h.func, handler, h.obj, ...)
      else
        ok, err = xpcall(h.func, handler, ...)
      end
      if not ok then log_error(err) end
    end
  end
  self.depth = self.depth - 1
  if self.dirty and self.depth == 0 then compact(self) end
end

local function event(name)
  return setmetatable({ name = name, list = {}, n = 0, depth = 0, dirty = false }, Event)
end

UpdateBeat = event("UpdateBeat")
LateUpdateBeat = event("LateUpdateBeat")
FixedUpdateBeat = event("FixedUpdateBeat")
)lua";

// A method wins over a getter of the same name, and a key found in neither table reads as nil
// without an error. The getter's result goes through a local so that exactly one value comes back:
// extra results are dropped, and a getter that returns nothing yields nil. Both tables are
// captured, not copied, so entries added to them later are seen by an index function already made.
// The index function in kFastAccess keeps this order, with its FFI read placed between the two
// lookups, so a change to the order here has to be made there as well.
const char* const kIndex = R"lua(
return function(methods, getters)
  return function(self, key)
    local m = methods[key]
    if m ~= nil then return m end
    local get = getters[key]
    if get ~= nil then
      local value = get(self)
      return value
    end
    return nil
  end
end
)lua";

// A read of a value property, or a write of a value of the type it takes,
// is one FFI call from the trace; anything else, or a call the host refused
// (a destroyed object), goes the usual way, which raises the error.
const char* const kFastAccess = R"lua(
local set_address, get_address = ...
local ok, ffi = pcall(require, "ffi")
if not ok or not jit or not jit.status() then return end
local cast, getmetatable, pairs = ffi.cast, getmetatable, pairs
local set = cast("int (*)(void*, void*, float, float, float, float)", set_address)
local get = cast("int (*)(void*, void*, float*)", get_address)
local floats = ffi.new("float[4]")

-- Entries as pointers: the JIT passes those, not light userdata.
local function pointers(fast)
  for _, f in pairs(fast) do f[2] = cast("void*", f[2]) end
end

local access = {}

-- `mt` is the metatable they serve: only its objects are handed to the
-- host as such (a script may call a metamethod on anything).
function access.newindex(fast, slow, mt)
  pointers(fast)
  return function(self, key, value)
    local f = fast[key]
    if f ~= nil and getmetatable(value) == f[1] and getmetatable(self) == mt and set(self, f[2], f[3](value)) ~= 0 then
      return
    end
    return slow(self, key, value)
  end
end

function access.index(methods, getters, fast, mt)
  pointers(fast)
  return function(self, key)
    local m = methods[key]
    if m ~= nil then return m end
    local f = fast[key]
    if f ~= nil and getmetatable(self) == mt and get(self, f[2], floats) ~= 0 then return f[3](floats) end
    local g = getters[key]
    if g ~= nil then
      local value = g(self)
      return value
    end
    return nil
  end
end

return access
)lua";

// A Lua number is a double, exact for integers only up to 2^53, so a 64-bit value crosses as two
// 32-bit halves. The high half is signed and the low half runs from 0 to 4294967295: from(1, 2)
// gives 4294967298, and to(-1LL) gives -1, 4294967295, false, which `from` turns back into -1. A
// negative `lo` would sign-extend and overwrite the high half with ones. The third result of `to`
// tells whether the value was unsigned and fits the third parameter of `from`. For anything but a
// 64-bit cdata, `to` returns nothing, so callers can use it as a type test.
const char* const kInt64 = R"lua(
local ok, ffi = pcall(require, "ffi")
if not ok then return end
local bit = require("bit")
local int64_t, uint64_t = ffi.typeof("int64_t"), ffi.typeof("uint64_t")
local istype, tonumber = ffi.istype, tonumber
local function from(hi, lo, unsigned)
  local v = bit.bor(bit.lshift(int64_t(hi), 32), int64_t(lo))
  if unsigned then return uint64_t(v) end
  return v
end
local function to(x)
  if istype(int64_t, x) or istype(uint64_t, x) then
    local v = int64_t(x)
    -- The mask is an int64 too: LuaJIT on ARM64 takes a plain number beside
    -- an int64 as a sign-extended 32-bit value, so 0xffffffff would mask nothing.
    return tonumber(bit.arshift(v, 32)), tonumber(bit.band(v, 0xffffffffLL)), istype(uint64_t, x)
  end
end
return from, to
)lua";

}  // namespace lua::base_script
