// The module's entry points. Each keeps its C++ work behind a try block and a
// call object owned by Lua, and raises Lua errors only once that object is
// released, so neither a C++ exception nor a longjmp crosses live C++ frames.
#include "lua/pb/LuaPb.h"

#include <google/protobuf/descriptor.pb.h>

#include <climits>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lua/pb/PbCall.h"

namespace lua::pb {
namespace {

constexpr const char* kPoolMeta = "holmfast.pb.Pool";
constexpr const char* kPoolSlot = "holmfast.pb.pool";  // registry field holding the state's pool
constexpr const char* kCallMeta = "holmfast.pb.Call";

// Userdata payloads are plain pointers, nulled when freed, so a finalizer run
// twice (or by hand from a script) cannot free twice.
using PoolBox = std::shared_ptr<Pool>*;
using CallBox = Call*;

int PoolGc(lua_State* L) {
  auto* box = static_cast<PoolBox*>(luaL_checkudata(L, 1, kPoolMeta));
  delete *box;
  *box = nullptr;
  return 0;
}

int CallGc(lua_State* L) {
  auto* box = static_cast<CallBox*>(luaL_checkudata(L, 1, kCallMeta));
  delete *box;
  *box = nullptr;
  return 0;
}

const std::shared_ptr<Pool>& PoolOf(lua_State* L) {
  auto* box = static_cast<PoolBox*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (!*box) luaL_error(L, "pb: the module's state is closed");
  return **box;
}

// Pushes the userdata that owns this call's C++ objects.
CallBox* NewCall(lua_State* L, const std::shared_ptr<Pool>& pool) {
  auto* box = static_cast<CallBox*>(lua_newuserdata(L, sizeof(CallBox)));
  *box = nullptr;
  luaL_getmetatable(L, kCallMeta);
  lua_setmetatable(L, -2);
  bool ok = true;
  try {
    *box = new Call(pool);
  } catch (...) {
    ok = false;
  }
  if (!ok) luaL_error(L, "pb: out of memory");
  return box;
}

void Release(CallBox* box) {
  delete *box;
  *box = nullptr;
}

// Turns the exception being handled into the call's problem. Call only from a
// catch block.
bool Caught(Call& call) noexcept {
  call.path.clear();
  try {
    throw;
  } catch (const std::exception& e) {
    try {
      call.problem = std::string("internal error: ") + e.what();
    } catch (...) {
      call.problem.clear();
    }
  } catch (...) {
    call.problem.clear();
  }
  return false;
}

// Raises "<where>pb.encode(game.Login): field 'items[2].id': <problem>" after
// releasing the call. The pieces go through the Lua stack, not a C++ string.
int Raise(lua_State* L, CallBox* box, const char* function, const gpb::Descriptor* type) {
  Call& call = **box;
  int base = lua_gettop(L);
  luaL_where(L, 1);
  lua_pushstring(L, function);
  if (type) {
    lua_pushfstring(L, "(%s)", type->full_name().c_str());
  }
  lua_pushliteral(L, ": ");
  if (!call.path.empty()) {
    lua_pushliteral(L, "field '");
    lua_pushlstring(L, call.path.data(), call.path.size());
    lua_pushliteral(L, "': ");
  }
  if (call.problem.empty())
    lua_pushliteral(L, "internal error (out of memory?)");
  else
    lua_pushlstring(L, call.problem.data(), call.problem.size());
  lua_concat(L, lua_gettop(L) - base);
  Release(box);
  return lua_error(L);
}

const gpb::Descriptor* FindType(const Pool& pool, std::string_view name) {
  if (!name.empty() && name.front() == '.') name.remove_prefix(1);
  return pool.descriptors.FindMessageTypeByName(std::string(name));
}

bool UnknownType(Call& call, std::string_view name) {
  return call.Fail("unknown message type '" + std::string(name) + "'");
}

bool MissingRequired(Call& call) {
  return call.Fail("missing required fields: " + call.message->InitializationErrorString());
}

// The table is at stack index 2. Nothing in here raises a Lua error (the
// caller reserved the stack), so catching everything is safe.
bool EncodeInto(lua_State* L, Call& call, std::string_view name, const gpb::Descriptor*& type) {
  try {
    type = FindType(*call.pool, name);
    if (!type) return UnknownType(call, name);
    call.message.reset(call.pool->factory.GetPrototype(type)->New());
    if (!FillMessage(L, 2, *call.message, call, 0)) return false;
    if (!call.message->IsInitialized()) return MissingRequired(call);
    if (!call.message->SerializeToString(&call.bytes)) return call.Fail("message too large to serialize");
    return true;
  } catch (...) {
    return Caught(call);
  }
}

bool ParseInto(Call& call, std::string_view name, const char* data, size_t size, const gpb::Descriptor*& type) {
  try {
    type = FindType(*call.pool, name);
    if (!type) return UnknownType(call, name);
    call.message.reset(call.pool->factory.GetPrototype(type)->New());
    if (size > INT_MAX) return call.Fail("buffer too large");
    if (!call.message->ParsePartialFromArray(data, static_cast<int>(size)))
      return call.Fail("malformed or truncated buffer");
    if (!call.message->IsInitialized()) return MissingRequired(call);
    return true;
  } catch (...) {
    return Caught(call);
  }
}

int Encode(lua_State* L) {
  const std::shared_ptr<Pool>& pool = PoolOf(L);
  size_t length = 0;
  const char* name = luaL_checklstring(L, 1, &length);
  luaL_checktype(L, 2, LUA_TTABLE);
  lua_settop(L, 2);
  luaL_checkstack(L, (kMaxDepth + 2) * kSlotsPerLevel, "pb.encode");
  CallBox* box = NewCall(L, pool);
  const gpb::Descriptor* type = nullptr;
  if (!EncodeInto(L, **box, std::string_view(name, length), type)) return Raise(L, box, "pb.encode", type);
  lua_pushlstring(L, (*box)->bytes.data(), (*box)->bytes.size());
  Release(box);
  return 1;
}

int Decode(lua_State* L) {
  const std::shared_ptr<Pool>& pool = PoolOf(L);
  size_t length = 0, size = 0;
  const char* name = luaL_checklstring(L, 1, &length);
  const char* data = luaL_checklstring(L, 2, &size);
  lua_settop(L, 2);
  CallBox* box = NewCall(L, pool);
  const gpb::Descriptor* type = nullptr;
  if (!ParseInto(**box, std::string_view(name, length), data, size, type)) return Raise(L, box, "pb.decode", type);
  // Building the table allocates, so Lua errors may pass through here; they
  // are not std::exception, and the call box is freed by its finalizer then.
  bool ok = true;
  try {
    PushMessage(L, *(*box)->message, **box);
  } catch (const std::exception&) {
    ok = Caught(**box);
  }
  if (!ok) return Raise(L, box, "pb.decode", type);
  Release(box);
  return 1;
}

struct FirstError : gpb::DescriptorPool::ErrorCollector {
  std::string text;
  void AddError(const std::string& file, const std::string& element, const gpb::Message*, ErrorLocation,
                const std::string& message) override {
    if (text.empty()) text = file + ": " + (element.empty() ? "" : element + ": ") + message;
  }
};

// Adds the set's files that are not in the pool yet, dependencies first. It is
// all or nothing: the files are first built in a scratch pool over the real
// one, so a broken set leaves no half of itself behind.
bool LoadSet(Pool& pool, const char* data, size_t size, std::string& error) {
  gpb::FileDescriptorSet set;
  if (size > INT_MAX || !set.ParseFromArray(data, static_cast<int>(size))) {
    error = "not a serialized FileDescriptorSet";
    return false;
  }
  std::map<std::string, const gpb::FileDescriptorProto*> pending;
  for (const auto& file : set.file())
    if (!pool.descriptors.FindFileByName(file.name())) pending.emplace(file.name(), &file);

  std::vector<const gpb::FileDescriptorProto*> order;
  std::set<std::string> seen;
  auto visit = [&](auto& self, const gpb::FileDescriptorProto& file) -> void {
    if (!seen.insert(file.name()).second) return;  // done, or a cycle the builder reports
    for (const auto& dependency : file.dependency())
      if (auto it = pending.find(dependency); it != pending.end()) self(self, *it->second);
    order.push_back(&file);
  };
  for (const auto& [name, file] : pending) visit(visit, *file);

  FirstError errors;
  {
    gpb::DescriptorPool scratch(&pool.descriptors);
    for (const auto* file : order) {
      if (!scratch.BuildFileCollectingErrors(*file, &errors)) {
        error = errors.text.empty() ? file->name() + ": cannot be built" : errors.text;
        return false;
      }
    }
  }
  for (const auto* file : order) {
    if (!pool.descriptors.BuildFileCollectingErrors(*file, &errors)) {
      error = errors.text.empty() ? file->name() + ": cannot be built" : errors.text;
      return false;
    }
  }
  return true;
}

int Load(lua_State* L) {
  const std::shared_ptr<Pool>& pool = PoolOf(L);
  size_t size = 0;
  const char* data = luaL_checklstring(L, 1, &size);
  char error[1024] = "";
  bool ok = false;
  try {
    std::string reason;
    ok = LoadSet(*pool, data, size, reason);
    if (!ok) std::snprintf(error, sizeof error, "pb.load: %s", reason.c_str());
  } catch (const std::exception& e) {
    std::snprintf(error, sizeof error, "pb.load: internal error: %s", e.what());
  } catch (...) {
    std::snprintf(error, sizeof error, "pb.load: internal error");
  }
  if (ok) {
    lua_pushboolean(L, 1);
    return 1;
  }
  lua_pushnil(L);
  lua_pushstring(L, error);
  return 2;
}

// Leaves the state's pool userdata on the stack, creating it on first use.
void PushPool(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kPoolSlot);
  if (!lua_isnil(L, -1)) return;
  lua_pop(L, 1);
  auto* box = static_cast<PoolBox*>(lua_newuserdata(L, sizeof(PoolBox)));
  *box = nullptr;
  if (luaL_newmetatable(L, kPoolMeta)) {
    lua_pushcfunction(L, PoolGc);
    lua_setfield(L, -2, "__gc");
  }
  lua_setmetatable(L, -2);
  bool ok = true;
  try {
    *box = new std::shared_ptr<Pool>(std::make_shared<Pool>());
  } catch (...) {
    ok = false;
  }
  if (!ok) luaL_error(L, "pb: out of memory");
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, kPoolSlot);
}

}  // namespace
}  // namespace lua::pb

extern "C" int luaopen_pb(lua_State* L) {
  using namespace lua::pb;
  if (luaL_newmetatable(L, kCallMeta)) {
    lua_pushcfunction(L, CallGc);
    lua_setfield(L, -2, "__gc");
  }
  lua_pop(L, 1);
  PushPool(L);
  int pool = lua_gettop(L);
  const luaL_Reg functions[] = {{"load", Load}, {"encode", Encode}, {"decode", Decode}};
  lua_createtable(L, 0, 3);
  for (const auto& f : functions) {
    lua_pushvalue(L, pool);
    lua_pushcclosure(L, f.func, 1);
    lua_setfield(L, -2, f.name);
  }
  return 1;
}
