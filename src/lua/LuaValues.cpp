// Values between the host and Lua: Variants, host objects (one userdata per
// object), value types (vectors, colours) as tables of their fields, byte
// arrays shared with the host, host functions, and exact 64-bit integers as
// LuaJIT int64 cdata.
#include <cstring>
#include <new>

#include "lua/BaseScript.h"
#include "lua/LuaFunction.h"
#include "lua/LuaInternal.h"
#include "lua/LuaState.h"

namespace lua {
namespace detail {
namespace {
// The address of this variable is the key and its value is never read. Being unique in the
// process, it cannot collide with another marker in a metatable.
char kBytesKey;  // marks the metatable of byte arrays

constexpr int kCdata = 10;  // LuaJIT's type tag of FFI values
// Limits how deep ToVariant follows nested tables. A table that holds itself (t.self = t) would
// otherwise recurse without end; here the copy at depth 32 becomes an empty Variant.
constexpr int kMaxDepth = 32;

// Whether the value at `index` is a userdata whose metatable has `key`.
bool Marked(lua_State* L, int index, const void* key) {
  // lua_getmetatable pushes nothing when there is no metatable, so this early return leaves the
  // stack as it was. Past it, the metatable and the looked-up value are both popped.
  if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return false;
  lua_pushlightuserdata(L, const_cast<void*>(key));
  lua_rawget(L, -2);
  bool marked = lua_toboolean(L, -1);
  lua_pop(L, 2);
  return marked;
}

// A byte array index as a position; raises the script's error when out of range.
size_t ByteIndex(lua_State* L, lua_Number i, size_t length) {
  // The last test rejects fractions: 1.5 casts to 1, which differs from 1.5. With length 4 the
  // valid positions are 0 to 3.
  if (i < 0 || i >= static_cast<lua_Number>(length) || i != static_cast<lua_Number>(static_cast<size_t>(i)))
    luaL_error(L, "byte array index %f out of range (length %d)", i, static_cast<int>(length));
  return static_cast<size_t>(i);
}
}  // namespace

void PushVariant(State& state, lua_State* L, const engine::Variant& v) { state.Push(L, v); }
engine::Variant VariantAt(State& state, lua_State* L, int index) { return state.ToVariant(L, index); }

ObjectBox* Binding::ToObject(lua_State* L, int index) {
  return Marked(L, index, &kClassKey) ? static_cast<ObjectBox*>(lua_touserdata(L, index)) : nullptr;
}

// Finds the class of a value-type table in its metatable, under kValueKey. A plain table, or one
// with some other metatable, gives null, because lua_touserdata returns null for the nil found
// there.
const engine::ClassInfo* Binding::ValueClass(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TTABLE || !lua_getmetatable(L, index)) return nullptr;
  lua_pushlightuserdata(L, &kValueKey);
  lua_rawget(L, -2);
  auto* info = static_cast<const engine::ClassInfo*>(lua_touserdata(L, -1));
  lua_pop(L, 2);
  return info;
}

BytesBox* Binding::ToBytes(lua_State* L, int index) {
  return Marked(L, index, &kBytesKey) ? static_cast<BytesBox*>(lua_touserdata(L, index)) : nullptr;
}

// Byte arrays: arr[i] (from 0), arr.Length, #arr, arr:ToString() (the
// bytes as a Lua string).
int Binding::BytesIndex(lua_State* L) {
  BytesBox* box = ToBytes(L, 1);
  const auto& bytes = *box->bytes;
  // Tests the actual type, not whether the key converts to a number, so the string "3" is taken as
  // a name and gives nil.
  if (lua_type(L, 2) == LUA_TNUMBER) {
    lua_pushinteger(L, bytes[ByteIndex(L, lua_tonumber(L, 2), bytes.size())]);
    return 1;
  }
  const char* key = lua_tostring(L, 2);
  if (key && std::strcmp(key, "Length") == 0) {
    lua_pushinteger(L, static_cast<lua_Integer>(bytes.size()));
    return 1;
  }
  if (key && std::strcmp(key, "ToString") == 0) {
    // The function carries no upvalue; the array reaches it as argument 1 through the ':' call,
    // which BytesToLuaString checks.
    lua_pushcfunction(L, &BytesToLuaString);
    return 1;
  }
  return 0;
}

int Binding::BytesNewIndex(lua_State* L) {
  BytesBox* box = ToBytes(L, 1);
  auto& bytes = *box->bytes;
  lua_Number i = luaL_checknumber(L, 2);
  lua_Number v = luaL_checknumber(L, 3);
  // Keeps the low eight bits of the truncated number: 256 stores 0, -1 stores 255 and 3.9 stores
  // 3. Going through long long matters because converting a negative double straight to an
  // unsigned type is undefined.
  bytes[ByteIndex(L, i, bytes.size())] = static_cast<std::uint8_t>(static_cast<long long>(v) & 0xff);
  return 0;
}

int Binding::BytesLen(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(ToBytes(L, 1)->bytes->size()));
  return 1;
}

int Binding::BytesToLuaString(lua_State* L) {
  BytesBox* box = ToBytes(L, 1);
  if (!box) return luaL_error(L, "ToString: call it with ':' on a byte array");
  lua_pushlstring(L, reinterpret_cast<const char*>(box->bytes->data()), box->bytes->size());
  return 1;
}

int Binding::BytesToString(lua_State* L) {
  lua_pushfstring(L, "byte[%d]", static_cast<int>(ToBytes(L, 1)->bytes->size()));
  return 1;
}

int Binding::BytesEq(lua_State* L) {
  BytesBox* a = ToBytes(L, 1);
  BytesBox* b = ToBytes(L, 2);
  // Compares the shared array, not its contents: two userdata over one array are equal, two arrays
  // with the same bytes are not.
  lua_pushboolean(L, a && b && a->bytes == b->bytes);
  return 1;
}

int Binding::BytesGc(lua_State* L) {
  // Lua owns the userdata's memory, so only the destructor runs here; it drops this box's share of
  // the array.
  if (auto* box = static_cast<BytesBox*>(lua_touserdata(L, 1))) box->~BytesBox();
  return 0;
}

// Engine.ByteArray.New(length) and Engine.ByteArray.FromString(s).
int Binding::BytesNew(lua_State* L) {
  lua_Number n = luaL_checknumber(L, 1);
  if (n < 0 || n > 1e9) return luaL_error(L, "Engine.ByteArray.New: bad length %f", n);
  // The array is created inside the lambda and the error is raised after it has ended, so
  // luaL_error does not jump over a live shared_ptr. A fractional length is truncated: 2.7 asks
  // for 2 bytes.
  if (!NoThrow([&] { StateUp(L)->PushBytes(L, std::make_shared<engine::ByteArray>(static_cast<size_t>(n))); }))
    return luaL_error(L, "Engine.ByteArray.New: out of memory");
  return 1;
}

int Binding::BytesFromString(lua_State* L) {
  size_t len = 0;
  const char* s = luaL_checklstring(L, 1, &len);
  // Copies by length, not up to a terminator, so zero bytes within the string are kept.
  if (!NoThrow([&] { StateUp(L)->PushBytes(L, std::make_shared<engine::ByteArray>(s, s + len)); }))
    return luaL_error(L, "Engine.ByteArray.FromString: out of memory");
  return 1;
}

int Binding::CallableGc(lua_State* L) {
  if (auto* box = static_cast<CallableBox*>(lua_touserdata(L, 1))) box->~CallableBox();
  return 0;
}

}  // namespace detail

using detail::Binding;
using detail::SetFunction;

// Fills the registry references that PushObject, PushBytes and PushCallable read, so it has to run
// before the first of those pushes.
void State::InstallValueTypes() {
  // Host objects already in the state, by identity: the same object is the
  // same userdata, so scripts can key tables by it. Weak values: the cache
  // never keeps an object alive.
  lua_newtable(L_);
  lua_newtable(L_);
  lua_pushliteral(L_, "v");
  lua_setfield(L_, -2, "__mode");
  lua_setmetatable(L_, -2);
  objectCacheRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);

  lua_newtable(L_);
  SetFunction(L_, -1, "__index", &Binding::BytesIndex);
  SetFunction(L_, -1, "__newindex", &Binding::BytesNewIndex);
  SetFunction(L_, -1, "__len", &Binding::BytesLen);
  SetFunction(L_, -1, "__tostring", &Binding::BytesToString);
  SetFunction(L_, -1, "__eq", &Binding::BytesEq);
  SetFunction(L_, -1, "__gc", &Binding::BytesGc);
  // This entry is what Marked looks for when ToBytes tells byte arrays from other userdata.
  lua_pushlightuserdata(L_, &detail::kBytesKey);
  lua_pushboolean(L_, 1);
  lua_rawset(L_, -3);
  bytesMetaRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);

  // No marker key here: the box is reached as upvalue 1 of a HostCall closure, never looked up by
  // its metatable.
  lua_newtable(L_);
  SetFunction(L_, -1, "__gc", &Binding::CallableGc);
  callableMetaRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);

  PushNamespace(L_, "Engine");
  lua_newtable(L_);
  SetFunction(L_, -1, "New", &Binding::BytesNew, this);
  SetFunction(L_, -1, "FromString", &Binding::BytesFromString, this);
  lua_setfield(L_, -2, "ByteArray");
  lua_pop(L_, 1);

  int top = lua_gettop(L_);
  // The chunk returns two functions, the "from" converter first and the "to" converter on top, so
  // the references are taken in reverse order. If loading or running it fails, neither reference
  // is set here, and PushAny and ToVariant test for LUA_NOREF before using them.
  if (luaL_loadstring(L_, base_script::kInt64) == 0 && lua_pcall(L_, 0, 2, 0) == 0 && lua_isfunction(L_, -1) &&
      lua_isfunction(L_, -2)) {
    int64ToRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    int64FromRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
  }
  // Drops whatever is left, be it an error message or unexpected results.
  lua_settop(L_, top);
}

// Leaves exactly one value on the stack in every case. Items of arrays and tables go back through
// Push, so nested containers are converted recursively into fresh Lua tables.
void State::PushAny(lua_State* L, const engine::Variant& v) {
  using T = engine::Variant::Type;
  switch (v.type()) {
    case T::Nil: lua_pushnil(L); return;
    case T::Bool: lua_pushboolean(L, v.AsBool()); return;
    case T::Number: lua_pushnumber(L, v.AsNumber()); return;
    case T::Integer: {
      std::int64_t i = v.AsInteger();
      // An unsigned value from 2^63 up reads as negative here. Without this test 2^64-1 would look
      // like -1, pass the range check below and be pushed as a rounded double.
      const bool large = v.isUnsigned() && i < 0;  // 2^63 and above
      constexpr std::int64_t kExact = std::int64_t(1) << 53;
      // 2^53 = 9007199254740992 still goes as a plain number, while 2^53+1 becomes cdata. Without
      // the converter, large values are pushed as numbers and may lose their low digits.
      if ((!large && i >= -kExact && i <= kExact) || int64FromRef_ == LUA_NOREF) {
        lua_pushnumber(L, v.AsNumber());
        return;
      }
      // Beyond what a double holds exactly: an int64 (or uint64) cdata.
      lua_rawgeti(L, LUA_REGISTRYINDEX, int64FromRef_);
      // The value crosses as two halves, each exact in a double: a signed high one and an unsigned
      // low one. 2^53+1 gives 2097152 and 1; -2^53-1 gives -2097153 and 4294967295.
      lua_pushnumber(L, static_cast<lua_Number>(static_cast<std::int32_t>(static_cast<std::uint64_t>(i) >> 32)));
      lua_pushnumber(L, static_cast<lua_Number>(static_cast<std::uint32_t>(i)));
      lua_pushboolean(L, v.isUnsigned());
      if (lua_pcall(L, 3, 1, 0) != 0) {
        // Replaces the error message with the rounded number, so the caller still finds one value.
        lua_pop(L, 1);
        lua_pushnumber(L, v.AsNumber());
      }
      return;
    }
    case T::String: lua_pushlstring(L, v.AsString().data(), v.AsString().size()); return;
    case T::Bytes: PushBytes(L, v.AsBytes()); return;
    case T::Array: {
      const auto& items = v.AsArray();
      lua_createtable(L, static_cast<int>(items.size()), 0);
      for (std::size_t i = 0; i < items.size(); ++i) {
        Push(L, items[i]);
        // Shifts from C++ to Lua positions: items[0] becomes t[1]. A Nil item leaves a hole, so #t
        // may come out shorter than the array.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
      }
      return;
    }
    case T::Table: {
      const auto& keyed = v.AsTable();
      lua_createtable(L, 0, static_cast<int>(keyed.size()));
      for (const auto& [key, item] : keyed) {
        if (key.isNil()) continue;  // no table holds one
        Push(L, key);
        Push(L, item);
        lua_rawset(L, -3);
      }
      return;
    }
    case T::Callable: PushCallable(L, v.AsCallable()); return;
    case T::Object: PushObject(L, v.AsObject()); return;
    case T::Value: PushValue(L, *v.AsValue().type, v.AsValue().bytes); return;
  }
  // Reached only if type() matches none of the cases, to keep the promise of one pushed value.
  lua_pushnil(L);
}

// The field names of a value class are its metatable's array part, interned
// once, so that reading and making values hashes no strings.
void State::PushValue(lua_State* L, const engine::ClassInfo& info, const unsigned char* bytes) {
  lua_createtable(L, 0, static_cast<int>(info.valueFields.size()));
  PushMetatable(L, info);
  // Absolute positions, because the keys and values pushed in the loop would shift relative ones.
  const int table = lua_gettop(L) - 1, mt = table + 1;
  for (std::size_t i = 0; i < info.valueFields.size(); ++i) {
    const auto& f = info.valueFields[i];
    // Entry i+1 of the metatable must name valueFields[i]; ReadValue relies on the same order.
    lua_rawgeti(L, mt, static_cast<int>(i + 1));
    if (f.nested) {
      // Offsets are relative to the enclosing value: a nested value at offset 12 whose own field
      // lies at 4 is read from byte 16.
      PushValue(L, *f.nested(), bytes + f.offset);
    } else {
      float x;
      std::memcpy(&x, bytes + f.offset, sizeof x);
      lua_pushnumber(L, x);
    }
    lua_rawset(L, table);
  }
  // Pops the metatable, so only the finished table remains.
  lua_setmetatable(L, table);
}

// The table must carry the metatable of `info`, since the field names come from there; callers
// check with ValueClass first. Fields are read raw, so no metamethod runs.
void State::ReadValue(lua_State* L, int index, const engine::ClassInfo& info, unsigned char* bytes) {
  // Makes a relative index absolute before anything is pushed: with five values on the stack, -1
  // becomes 5. Pseudo-indices, at or below LUA_REGISTRYINDEX, stay as they are.
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
  lua_getmetatable(L, index);
  const int mt = lua_gettop(L);
  for (std::size_t i = 0; i < info.valueFields.size(); ++i) {
    const auto& f = info.valueFields[i];
    lua_rawgeti(L, mt, static_cast<int>(i + 1));
    lua_rawget(L, index);
    if (const engine::ClassInfo* nested = f.nested ? f.nested() : nullptr) {
      if (Binding::ValueClass(L, -1) == nested)
        ReadValue(L, -1, *nested, bytes + f.offset);
      else
        std::memset(bytes + f.offset, 0, nested->valueSize);
    } else {
      // lua_tonumber gives 0 for nil and for anything not convertible, so a missing field reads as
      // 0. The double is narrowed to float.
      const float x = static_cast<float>(lua_tonumber(L, -1));
      std::memcpy(bytes + f.offset, &x, sizeof x);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

// Updates an existing table in place, so every reference the script holds to it sees the new
// fields. Names are pushed from the class description, so unlike ReadValue this does not consult
// the table's own metatable.
void State::WriteValue(lua_State* L, int index, const engine::ClassInfo& info, const unsigned char* bytes) {
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
  for (const auto& f : info.valueFields) {
    lua_pushlstring(L, f.name.data(), f.name.size());
    if (const engine::ClassInfo* nested = f.nested ? f.nested() : nullptr) {
      // Into the nested table the script may hold, else a new one.
      lua_pushvalue(L, -1);
      lua_rawget(L, index);
      if (Binding::ValueClass(L, -1) == nested) {
        WriteValue(L, -1, *nested, bytes + f.offset);
        lua_pop(L, 2);
        continue;
      }
      lua_pop(L, 1);
      PushValue(L, *nested, bytes + f.offset);
    } else {
      float x;
      std::memcpy(&x, bytes + f.offset, sizeof x);
      lua_pushnumber(L, x);
    }
    lua_rawset(L, index);
  }
}

void State::PushObject(lua_State* L, const engine::ObjectHandle& h) {
  if (!h.ptr || !h.type) {
    lua_pushnil(L);
    return;
  }
  // From here the cache table lies below the result and has to be removed on both ways out.
  lua_rawgeti(L, LUA_REGISTRYINDEX, objectCacheRef_);
  lua_pushlightuserdata(L, const_cast<void*>(h.identity));
  lua_rawget(L, -2);
  if (detail::ObjectBox* box = Binding::ToObject(L, -1);
      box && box->handle.type == h.type && box->handle.ptr == h.ptr && box->handle.get()) {
    lua_remove(L, -2);
    return;
  }
  // Nothing cached, or an entry that no longer fits: the type or pointer differs, or its handle
  // yields nothing any more. A new userdata then takes over the identity's slot.
  lua_pop(L, 1);
  void* memory = lua_newuserdata(L, sizeof(detail::ObjectBox));
  new (memory) detail::ObjectBox{h};
  PushMetatable(L, *h.type);
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, const_cast<void*>(h.identity));
  lua_pushvalue(L, -2);
  // The stack is cache, userdata, key, userdata, so -4 is the cache. Removing the cache afterwards
  // leaves the userdata on top.
  lua_rawset(L, -4);
  lua_remove(L, -2);
}

// Makes a new userdata on each push, without a cache. Scripts see two pushes of one array as equal
// through __eq, but as different table keys.
void State::PushBytes(lua_State* L, const engine::ByteArrayPtr& bytes) {
  if (!bytes) {
    lua_pushnil(L);
    return;
  }
  void* memory = lua_newuserdata(L, sizeof(detail::BytesBox));
  // The box is constructed before the metatable is attached, so __gc never sees raw memory.
  new (memory) detail::BytesBox{bytes};
  lua_rawgeti(L, LUA_REGISTRYINDEX, bytesMetaRef_);
  lua_setmetatable(L, -2);
}

void State::PushCallable(lua_State* L, const engine::CallablePtr& callable) {
  if (!callable) {
    lua_pushnil(L);
    return;
  }
  // A script function coming back is the function itself.
  if (auto* f = dynamic_cast<LuaFunction*>(callable.get()); f && f->state() == this && f->IsAlive()) {
    // A function of another state, or one no longer alive, goes on to be wrapped as a host
    // callable below.
    f->Push(L);
    return;
  }
  void* memory = lua_newuserdata(L, sizeof(detail::CallableBox));
  new (memory) detail::CallableBox{callable};
  lua_rawgeti(L, LUA_REGISTRYINDEX, callableMetaRef_);
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, this);
  // Upvalue 1 is the box and upvalue 2 the State. ToVariant reads upvalue 1 to get the callable
  // back, so the order must stay; the closure also keeps the box from being collected.
  lua_pushcclosure(L, &Binding::HostCall, 2);
}

engine::Variant State::ToVariant(lua_State* L, int index) { return ToVariant(L, index, 0); }

// Leaves the stack as it found it, which the lua_next loop below depends on. `depth` counts the
// tables entered so far.
engine::Variant State::ToVariant(lua_State* L, int index, int depth) {
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN: return engine::Variant(lua_toboolean(L, index) != 0);
    // Every Lua number comes back as a double: an Integer 5 pushed earlier returns as Number 5.
    // Integer kinds return only through the cdata case.
    case LUA_TNUMBER: return engine::Variant(static_cast<double>(lua_tonumber(L, index)));
    case LUA_TSTRING: {
      size_t len = 0;
      const char* s = lua_tolstring(L, index, &len);
      return engine::Variant(std::string(s, len));
    }
    case LUA_TTABLE: {
      // Tested before the depth limit and before the sequence length, so a vector becomes one
      // inline value and not a keyed table.
      if (const engine::ClassInfo* info = Binding::ValueClass(L, index)) {
        engine::InlineValue value;
        value.type = info;
        ReadValue(L, index, *info, value.bytes);
        return engine::Variant(value);
      }
      if (depth >= detail::kMaxDepth) return {};
      // A sequence part decides the form: {1, 2, x = 3} has length 2 and becomes an array of two
      // items, without x.
      std::size_t n = lua_objlen(L, index);
      // Without a sequence part, the entries keyed by names and numbers.
      if (n == 0) {
        engine::Variant::Table keyed;
        // Keys other than strings and numbers are skipped. ToVariant reads a key by its actual
        // type, so a number key is not turned into a string in place, which would confuse
        // lua_next.
        for (lua_pushnil(L); lua_next(L, index) != 0; lua_pop(L, 1))
          if (const int key = lua_type(L, -2); key == LUA_TSTRING || key == LUA_TNUMBER)
            keyed.emplace_back(ToVariant(L, -2, depth + 1), ToVariant(L, -1, depth + 1));
        // A table with no usable entries falls through and becomes an empty array.
        if (!keyed.empty()) return engine::Variant(std::move(keyed));
      }
      engine::Variant::Array items;
      items.reserve(n);
      for (std::size_t i = 1; i <= n; ++i) {
        lua_rawgeti(L, index, static_cast<int>(i));
        items.push_back(ToVariant(L, -1, depth + 1));
        lua_pop(L, 1);
      }
      return engine::Variant(std::move(items));
    }
    case LUA_TFUNCTION: {
      // Unwraps a host function to the callable it was made from, so a round trip does not add a
      // wrapper.
      if (lua_tocfunction(L, index) == &Binding::HostCall) {
        lua_getupvalue(L, index, 1);
        auto* box = static_cast<detail::CallableBox*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        if (box) return engine::Variant(box->callable);
      }
      return engine::Variant(engine::CallablePtr(FunctionAt(L, index)));
    }
    case LUA_TUSERDATA:
      if (detail::ObjectBox* box = Binding::ToObject(L, index)) return engine::Variant(box->handle);
      if (detail::BytesBox* box = Binding::ToBytes(L, index)) return engine::Variant(box->bytes);
      return {};
    case detail::kCdata: {
      if (int64ToRef_ == LUA_NOREF) return {};
      lua_rawgeti(L, LUA_REGISTRYINDEX, int64ToRef_);
      lua_pushvalue(L, index);
      // Asks for exactly three results (high half, low half, unsigned flag), so absent ones arrive
      // as nil and the pop below is always three.
      if (lua_pcall(L, 1, 3, 0) != 0) {
        lua_pop(L, 1);
        return {};
      }
      engine::Variant v;
      if (lua_isnumber(L, -3) && lua_isnumber(L, -2)) {
        auto hi = static_cast<std::int64_t>(lua_tonumber(L, -3));
        auto lo = static_cast<std::uint32_t>(static_cast<std::int64_t>(lua_tonumber(L, -2)));
        // Reverses the split in PushAny: 2097152 and 1 give 2097152 * 2^32 + 1 = 2^53+1. The low
        // half is unsigned, so its top bit does not spread into the high half.
        const std::uint64_t bits = (static_cast<std::uint64_t>(hi) << 32) | static_cast<std::uint64_t>(lo);
        v = lua_toboolean(L, -1) ? engine::Variant::Unsigned(bits)
                                 : engine::Variant::Integer(static_cast<std::int64_t>(bits));
      }
      lua_pop(L, 3);
      return v;
    }
    // Nil, threads and light userdata have no counterpart and become an empty Variant.
    default: return {};
  }
}

}  // namespace lua

namespace lua {
const engine::ClassInfo* State::HostClassOf(lua_State* L, int index) {
  detail::ObjectBox* box = detail::Binding::ToObject(L, index);
  return box ? box->handle.type : nullptr;
}
}  // namespace lua
