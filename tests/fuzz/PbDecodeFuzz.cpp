// pb.decode in a real LuaJIT state, against the small schema of PbSchema.h.
// The first byte picks the message type, the rest is the message. Bytes that
// do not decode are a Lua error the state survives; a table that decodes is
// one pb.encode takes, and its bytes decode to the same table again.
#include <google/protobuf/stubs/logging.h>
#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "PbSchema.h"
#include "lua/pb/LuaPb.h"

namespace {

constexpr const char* kCheck = R"lua(
local function same(a, b)
  if type(a) ~= "table" or type(b) ~= "table" then return a == b or (a ~= a and b ~= b) end
  for k, v in pairs(a) do if not same(v, b[k]) then return false end end
  for k in pairs(b) do if a[k] == nil then return false end end
  return true
end
function check(type_name, bytes)
  local ok, decoded = pcall(pb.decode, type_name, bytes)
  if not ok then return end
  local encoded = pb.encode(type_name, decoded)
  if not same(pb.decode(type_name, encoded), decoded) then error("a decoded table encodes to another message") end
end
)lua";

lua_State* L = nullptr;

// The state's memory comes from malloc, where the leak check searches it for
// what the pb module's userdata hold; LuaJIT's own allocator maps memory it
// never searches. LuaJIT tags the pointers between its own objects, which the
// check cannot follow, so its blocks are roots rather than candidates.
void* Allocate(void*, void* block, std::size_t, std::size_t size) {
  if (size == 0) {
    std::free(block);
    return nullptr;
  }
  void* grown = std::realloc(block, size);
  if (grown) __lsan_ignore_object(grown);
  return grown;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // libprotobuf logs every string it refuses as UTF-8.
  google::protobuf::SetLogHandler(nullptr);
  // Closed at exit, which frees the loaded types with it.
  static const std::unique_ptr<lua_State, decltype(&lua_close)> state(lua_newstate(&Allocate, nullptr), &lua_close);
  L = state.get();
  luaL_openlibs(L);
  luaopen_pb(L);
  lua_setglobal(L, "pb");
  const std::string set = fuzz::PbSchemaSet();
  lua_getglobal(L, "pb");
  lua_getfield(L, -1, "load");
  lua_pushlstring(L, set.data(), set.size());
  fuzz::Check(lua_pcall(L, 1, 1, 0) == 0 && lua_toboolean(L, -1), "the schema loads");
  lua_settop(L, 0);
  fuzz::Check(luaL_dostring(L, kCheck) == 0, "the check script runs");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  lua_getglobal(L, "check");
  lua_pushstring(L, fuzz::kPbTypes[data[0] % fuzz::kPbTypes.size()]);
  lua_pushlstring(L, reinterpret_cast<const char*>(data) + 1, size - 1);
  if (lua_pcall(L, 2, 0, 0) != 0) {
    std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
    fuzz::Check(false, "a decoded table encodes, and decodes to itself");
  }
  lua_settop(L, 0);
  // Decoded tables are garbage at once; collecting keeps the state small.
  lua_gc(L, LUA_GCSTEP, 0);
  return 0;
}
