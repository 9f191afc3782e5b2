/*
 * Walks the whole Lua state with a script of its own, kProbes, either to list the chunks its
 * closures come from or to swap the closures of one chunk for twins that call a probe. Both entry
 * points choose by the first argument, `what`, and go through RunProbes. To place, the script
 * collects the chunk's closures, builds and checks a twin for each, and then walks again to
 * replace the references. The reasons it returns are all found before that last walk, so with a
 * reason the old closures are still in place.
 */
#include "debugger/Probes.h"

namespace debugger {
namespace {

// Called with (what, chunk, source, wanted, placed, probe): what "chunks"
// returns the chunk names of the closures in the state; what "place" swaps
// twins in and returns nil, or the reason nothing changed.
constexpr const char* kProbes = R"lua(
local what, chunk, source, wanted, placed, probe = ...
local util = require("jit.util")
local band, rshift = bit.band, bit.rshift
local getinfo, getlocal, setlocal = debug.getinfo, debug.getlocal, debug.setlocal
local getupvalue, setupvalue, upvaluejoin = debug.getupvalue, debug.setupvalue, debug.upvaluejoin
local getmeta, getfenv_ = debug.getmetatable, debug.getfenv
local PROBE = "__hf_probe"

-- Every object reachable in the state, once: `swap(value)` is asked of each
-- value held (a replacement, or nil), `onframe(func)` of each running function.
local function walk(swap, onframe, skip)
  local seen = {}
  for _, v in ipairs(skip) do seen[v] = true end
  local todo, n = {}, 0
  local function push(v)
    local t = type(v)
    if (t == "table" or t == "function" or t == "thread" or t == "userdata") and not seen[v] then
      seen[v] = true
      n = n + 1
      todo[n] = v
    end
  end
  local function frames(co)
    for level = co and 0 or 1, math.huge do
      local info
      if co then info = getinfo(co, level, "f") else info = getinfo(level, "f") end
      if not info then break end
      onframe(info.func)
      push(info.func)
      for i = 1, math.huge do
        local name, value
        if co then name, value = getlocal(co, level, i) else name, value = getlocal(level, i) end
        if not name then break end
        local new = swap(value)
        if new ~= nil then
          if co then setlocal(co, level, i, new) else setlocal(level, i, new) end
        end
        push(value)
      end
    end
  end
  push(debug.getregistry())
  push(_G)
  push(getmeta(""))
  frames(nil)
  while n > 0 do
    local v = todo[n]
    todo[n] = nil
    n = n - 1
    local t = type(v)
    if t == "table" then
      local rekey
      for key, value in pairs(v) do
        local new = swap(value)
        if new ~= nil then rawset(v, key, new) end
        new = swap(key)
        if new ~= nil then rekey = rekey or {}; rekey[key] = new end
        push(key)
        push(value)
      end
      for key, new in pairs(rekey or {}) do
        local value = rawget(v, key)
        rawset(v, key, nil)
        rawset(v, new, value)
      end
      push(getmeta(v))
    elseif t == "function" then
      for i = 1, math.huge do
        local name, value = getupvalue(v, i)
        if not name then break end
        local new = swap(value)
        if new ~= nil then setupvalue(v, i, new) end
        push(value)
      end
      push(getfenv_(v))
    elseif t == "userdata" then
      push(getmeta(v))
      push(getfenv_(v))
    else
      push(getfenv_(v))
      frames(v)
    end
  end
end

local function sourceOf(f)
  return type(f) == "function" and getinfo(f, "S").source or nil
end

if what == "chunks" then
  local chunks = {}
  walk(function(value) local s = sourceOf(value) if s then chunks[s] = true end end, function() end, {})
  local out = {}
  for name in pairs(chunks) do out[#out + 1] = name end
  return out
end

-- The closures of the chunk; none may be running, as a frame keeps its code.
local found, running = {}, false
walk(function(value) if sourceOf(value) == chunk then found[value] = true end end,
     function(func) if sourceOf(func) == chunk then running = true end end, { wanted, placed })
if running then return "a function of it is running" end

local lines = {}
for line in (source .. "\n"):gmatch("([^\n]*)\n") do lines[#lines + 1] = line end

-- The code of a prototype: its instructions with their modes and lines, and its constants.
local function code(pt)
  local ins, modes, at = {}, {}, {}
  for pc = 1, math.huge do
    local i, m = util.funcbc(pt, pc)
    if not i then break end
    ins[pc], modes[pc], at[pc] = i, m, util.funcinfo(pt, pc).currentline
  end
  return ins, modes, at
end

local function target(ins, pc) return pc + rshift(ins, 16) - 0x7fff end
local MODE_UV, MODE_JUMP = 5, 13

-- Whether `probed` is `plain` with a probe (three instructions) before each
-- line of `atLines` that plain has code on, that line entered only at its
-- start (where jumps then land on the probe), as a line hook sees it: the
-- same instructions (upvalues by name, jumps by where they land), the same
-- constants, and children alike in turn.
local function sameWithProbes(plain, probed, atLines)
  local ins, modes, at = code(plain)
  local moved, landings, probes = {}, {}, 0
  for pc = 1, #ins do
    if band(rshift(modes[pc], 7), 15) == MODE_JUMP then landings[target(ins[pc], pc)] = true end
  end
  -- Where plain's jumps land in probed: at a probe, when they land at the start of its line.
  local landed, started = {}, {}
  for pc = 1, #ins do
    local line = at[pc]
    if atLines[line] and at[pc - 1] ~= line then
      if started[line] then return false end  -- the line's code is in two places
      started[line] = true
      probes = probes + 1
      landed[pc] = pc + 3 * (probes - 1)
    elseif atLines[line] and landings[pc] then
      return false  -- a jump into the middle of the line, which a hook sees entered again
    end
    moved[pc] = pc + 3 * probes
    landed[pc] = landed[pc] or moved[pc]
  end
  local twinIns, twinModes = code(probed)
  if #twinIns ~= #ins + 3 * probes then return false end
  for pc = 1, #ins do
    local a, b, m = ins[pc], twinIns[moved[pc]], modes[pc]
    if a ~= b then
      if band(a, 0xff) ~= band(b, 0xff) or m ~= twinModes[moved[pc]] then return false end
      local ma, md = band(m, 7), band(rshift(m, 7), 15)
      local aA, bA, aD, bD = band(rshift(a, 8), 0xff), band(rshift(b, 8), 0xff), rshift(a, 16), rshift(b, 16)
      if ma == MODE_UV then
        if util.funcuvname(plain, aA) ~= util.funcuvname(probed, bA) then return false end
      elseif aA ~= bA then
        return false
      end
      if md == MODE_UV then
        if util.funcuvname(plain, aD) ~= util.funcuvname(probed, bD) then return false end
      elseif md == MODE_JUMP then
        if landed[target(a, pc)] ~= target(b, moved[pc]) then return false end
      elseif aD ~= bD then
        return false
      end
    end
  end
  for i = 0, math.huge do
    local x, y = util.funck(plain, i), util.funck(probed, i)
    if x ~= y then return false end
    if x == nil then break end
  end
  for i = -1, -math.huge, -1 do
    local x, y = util.funck(plain, i), util.funck(probed, i)
    if x == nil or y == nil then
      if x ~= y then return false end
      break
    end
    if type(x) ~= type(y) then return false end
    if type(x) == "proto" then
      if not sameWithProbes(x, y, atLines) then return false end
    elseif type(x) == "table" then
      for k, v in pairs(x) do if y[k] ~= v then return false end end
      for k, v in pairs(y) do if x[k] ~= v then return false end end
    elseif x ~= y then
      return false
    end
  end
  return true
end

-- The names of f's upvalues but the probe, and their indexes by name.
local function upvalues(f)
  local names, byName = {}, {}
  for i = 1, math.huge do
    local name = getupvalue(f, i)
    if not name then break end
    if name ~= PROBE then
      if name == "" or byName[name] then return nil end
      names[#names + 1] = name
      byName[name] = i
    end
  end
  return names, byName
end

-- A maker of twins for the prototype of `old`: the function's text with
-- probes at `wanted`, on its own lines, below locals named as old's upvalues;
-- checked against the plain text, which old is with probes at `placed`, or
-- with none (compiled anew since).
local function maker(old)
  local info = getinfo(old, "S")
  local first, last = info.linedefined, info.lastlinedefined
  if first == 0 then return nil, "its top level is held" end
  local names = upvalues(old)
  if not names then return nil, "its upvalues have no distinct names" end
  local head = lines[first]
  local start = head and head:find("function", 1, true)
  if not start or head:find("function", start + 8, true) or not lines[last] then
    return nil, "line " .. first .. " does not hold exactly one function"
  end
  local function header(text)
    return (text:gsub("^function%s*[%w_%.]*(:?)[%w_]*%s*%(", function(colon)
      return colon == ":" and "function(self," or "function("
    end, 1):gsub("^function%(self,(%s*)%)", "function(self%1)", 1))
  end
  local prefix = "local " .. PROBE .. (#names > 0 and ", " .. table.concat(names, ", ") or "") .. " = ... return "
      .. string.rep("\n", first - 1)
  local function compile(cut, probes)
    local body = {}
    for line = first, last do
      local text = lines[line]
      if line == last then text = text:sub(1, cut) end
      if line == first then
        text = header(text:sub(start))
      elseif probes[line] then
        text = text:gsub("^(%s*)", "%1" .. PROBE .. "(" .. line .. ") ", 1)
      end
      body[#body + 1] = text
    end
    local make = loadstring(prefix .. table.concat(body, "\n"), chunk)
    local f = make and make(probe)
    local fInfo = f and getinfo(f, "S")
    return fInfo and fInfo.linedefined == first and fInfo.lastlinedefined == last and make, f
  end
  -- The last line may hold more than the function: each "end" on it is tried.
  local tail, from = lines[last], first == last and start or 1
  while true do
    local e = tail:find("end", from, true)
    if not e then return nil, "no twin of the function at line " .. first .. " matches its code" end
    local plainMake, plain = compile(e + 2, {})
    if plainMake and (sameWithProbes(plain, old, placed) or sameWithProbes(plain, old, {})) then
      local make, twin = compile(e + 2, wanted)
      if make and sameWithProbes(plain, twin, wanted) then return make end
      return nil, "a breakpoint line of the function at line " .. first .. " takes no probe"
    end
    from = e + 3
  end
end

local twins, makers = {}, {}
for old in pairs(found) do
  local info = getinfo(old, "S")
  -- A prototype by its lines and length: those with probes are longer.
  local key = info.linedefined .. ":" .. info.lastlinedefined .. ":" .. util.funcinfo(old).bytecodes
  local make, why = makers[key], nil
  if not make then
    make, why = maker(old)
    if not make then return why end
    makers[key] = make
  end
  local twin = make(probe)
  local oldNames, oldIndex = upvalues(old)
  local names = upvalues(twin)
  if not oldNames or #names ~= #oldNames then return "its upvalues changed" end
  for i = 1, math.huge do
    local name = getupvalue(twin, i)
    if not name then break end
    if name ~= PROBE then
      if not oldIndex[name] then return "its upvalues changed" end
      upvaluejoin(twin, i, old, oldIndex[name])
    end
  end
  setfenv(twin, getfenv(old))
  twins[old] = twin
end

walk(function(value) return twins[value] end, function() end, { found, twins, makers, wanted, placed })
return nil
)lua";

// Runs kProbes with `what` and the arguments already pushed after it.
int RunProbes(lua_State* L, int args, int results) {
  // Compiled anew at each call, so the script keeps nothing between calls and gets all it needs as
  // arguments. Its walk works off a list instead of recursing, so deeply nested tables do not use
  // up the stack. Keys to be replaced are noted first and changed after pairs has ended, since a
  // new key must not be added to a table during its traversal.
  if (luaL_loadstring(L, kProbes) != 0) return lua_error(L);
  // The function has to lie below its arguments: with 6 of them pushed, it moves from the top to
  // index -7, where the first argument was.
  lua_insert(L, -args - 1);
  // On failure one error value lies on the stack whatever `results` says, so the callers restore
  // the top themselves.
  return lua_pcall(L, args, results, 0);
}

}  // namespace

// Gives an empty list when the walk fails. Chunks that have run and left no closure behind are not
// in it, as the names are taken from the functions that can still be reached.
std::vector<std::string> ChunksInState(lua_State* L) {
  const int top = lua_gettop(L);
  std::vector<std::string> chunks;
  lua_pushliteral(L, "chunks");
  if (RunProbes(L, 1, 1) == 0)
    for (int i = 1, n = static_cast<int>(lua_objlen(L, -1)); i <= n; ++i) {
      lua_rawgeti(L, -1, i);
      chunks.emplace_back(lua_tostring(L, -1));
      lua_pop(L, 1);
    }
  lua_settop(L, top);
  return chunks;
}

namespace {
// Pushes the lines as a set, since the script asks `atLines[line]`: {12, 40} becomes a table with
// true at 12 and at 40. The size hint goes to the hash part, because line numbers are sparse.
void PushLines(lua_State* L, const std::set<int>& lines) {
  lua_createtable(L, 0, static_cast<int>(lines.size()));
  for (int line : lines) {
    lua_pushboolean(L, 1);
    lua_rawseti(L, -2, line);
  }
}
}  // namespace

// A twin is made from the function's own lines. They are put behind "local __hf_probe, a, b = ...
// return " and as many newlines as precede the function, so that it keeps its line numbers and
// finds its upvalues by name. The head loses its name: "function M:open(a)" becomes
// "function(self,a)". A wanted line gets "__hf_probe(12) " after its indentation. Functions with
// unnamed or repeated upvalue names, or with a second "function" on their first line, cannot be
// built this way and give a reason.
std::string PlaceProbes(lua_State* L, const std::string& chunk, const std::string& source,
                        const std::set<int>& lines, const std::set<int>& placed, int probe) {
  // Made absolute before anything is pushed: with 5 values on the stack, -1 means 5 now, but would
  // mean the last argument below.
  if (probe < 0) probe = lua_gettop(L) + probe + 1;
  const int top = lua_gettop(L);
  // For "place" the first walk also looks at the running functions. A frame goes on with the code
  // it has, so a function of the chunk that is on some stack ends the attempt.
  lua_pushliteral(L, "place");
  // Compared for equality with the source name of each closure, so it must be the full chunk name
  // with its "@".
  lua_pushlstring(L, chunk.data(), chunk.size());
  // The text may have changed since the closures were compiled. That is noticed, because the plain
  // function built from it must have the same bytecode as the old one before a twin is tried.
  lua_pushlstring(L, source.data(), source.size());
  PushLines(L, lines);
  // An old closure may match its plain text with probes at these lines or with none at all; the
  // second holds for code loaded again since the last placing.
  PushLines(L, placed);
  // The maker passes this function to the twin as the upvalue __hf_probe. The other upvalues are
  // joined to the old closure's by name, not copied, so an assignment in one is seen by all that
  // share the variable. The environment is taken over from the old closure too.
  lua_pushvalue(L, probe);
  std::string why;
  // The script returns nil on success and a text otherwise, and a failed call leaves its error in
  // the same place. "?" stands in for an error value that has no text, so that the answer is not
  // empty.
  if (RunProbes(L, 6, 1) != 0 || !lua_isnil(L, -1)) why = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
  lua_settop(L, top);
  return why;
}

}  // namespace debugger
