// Dynamic message -> Lua table. Only set fields appear; fields are walked by
// index so that no owning C++ object sits in a frame a Lua error may skip.
#include <charconv>
#include <cstdint>
#include <type_traits>

#include "lua/pb/PbCall.h"

namespace lua::pb {
namespace {

using Field = gpb::FieldDescriptor;

// Integers up to 2^53 in magnitude are exact as Lua numbers; beyond that a
// number would silently change the value, so those come as decimal strings.
constexpr int64_t kExact = int64_t{1} << 53;

template <class T>
void PushInteger(lua_State* L, T v) {
  bool exact = std::is_signed_v<T> ? (v >= -static_cast<T>(kExact) && v <= static_cast<T>(kExact))
                                   : v <= static_cast<T>(kExact);
  if (exact) {
    lua_pushnumber(L, static_cast<lua_Number>(v));
    return;
  }
  char text[24];
  auto end = std::to_chars(text, text + sizeof text, v).ptr;
  lua_pushlstring(L, text, end - text);
}

// Pushes a singular field (i < 0) or element i of a repeated one.
void PushValue(lua_State* L, const gpb::Message& msg, const Field* f, int i, Call& call) {
  const gpb::Reflection* r = msg.GetReflection();
  bool rep = i >= 0;
  switch (f->cpp_type()) {
    case Field::CPPTYPE_INT32:
      lua_pushnumber(L, rep ? r->GetRepeatedInt32(msg, f, i) : r->GetInt32(msg, f));
      return;
    case Field::CPPTYPE_UINT32:
      lua_pushnumber(L, rep ? r->GetRepeatedUInt32(msg, f, i) : r->GetUInt32(msg, f));
      return;
    case Field::CPPTYPE_INT64:
      PushInteger(L, rep ? r->GetRepeatedInt64(msg, f, i) : r->GetInt64(msg, f));
      return;
    case Field::CPPTYPE_UINT64:
      PushInteger(L, rep ? r->GetRepeatedUInt64(msg, f, i) : r->GetUInt64(msg, f));
      return;
    case Field::CPPTYPE_DOUBLE:
      lua_pushnumber(L, rep ? r->GetRepeatedDouble(msg, f, i) : r->GetDouble(msg, f));
      return;
    case Field::CPPTYPE_FLOAT:
      lua_pushnumber(L, rep ? r->GetRepeatedFloat(msg, f, i) : r->GetFloat(msg, f));
      return;
    case Field::CPPTYPE_BOOL:
      lua_pushboolean(L, rep ? r->GetRepeatedBool(msg, f, i) : r->GetBool(msg, f));
      return;
    case Field::CPPTYPE_ENUM: {
      int v = rep ? r->GetRepeatedEnumValue(msg, f, i) : r->GetEnumValue(msg, f);
      // A number the schema does not name (a newer peer) stays a number.
      if (const gpb::EnumValueDescriptor* value = f->enum_type()->FindValueByNumber(v))
        lua_pushlstring(L, value->name().data(), value->name().size());
      else
        lua_pushnumber(L, v);
      return;
    }
    case Field::CPPTYPE_STRING: {
      const std::string& s =
          rep ? r->GetRepeatedStringReference(msg, f, i, &call.scratch) : r->GetStringReference(msg, f, &call.scratch);
      lua_pushlstring(L, s.data(), s.size());
      return;
    }
    case Field::CPPTYPE_MESSAGE:
      PushMessage(L, rep ? r->GetRepeatedMessage(msg, f, i) : r->GetMessage(msg, f), call);
      return;
  }
  lua_pushnil(L);
}

void PushName(lua_State* L, const Field* f) { lua_pushlstring(L, f->name().data(), f->name().size()); }

}  // namespace

void PushMessage(lua_State* L, const gpb::Message& msg, Call& call) {
  luaL_checkstack(L, 6, "pb.decode: message nested too deep");
  const gpb::Descriptor* d = msg.GetDescriptor();
  const gpb::Reflection* r = msg.GetReflection();
  lua_createtable(L, 0, 4);
  for (int k = 0; k < d->field_count(); ++k) {
    const Field* f = d->field(k);
    if (f->is_map()) {
      int n = r->FieldSize(msg, f);
      if (n == 0) continue;
      const Field* key = f->message_type()->map_key();
      const Field* value = f->message_type()->map_value();
      PushName(L, f);
      lua_createtable(L, 0, n);
      for (int i = 0; i < n; ++i) {
        const gpb::Message& entry = r->GetRepeatedMessage(msg, f, i);
        PushValue(L, entry, key, -1, call);
        PushValue(L, entry, value, -1, call);
        lua_rawset(L, -3);
      }
      lua_rawset(L, -3);
    } else if (f->is_repeated()) {
      int n = r->FieldSize(msg, f);
      if (n == 0) continue;
      PushName(L, f);
      lua_createtable(L, n, 0);
      for (int i = 0; i < n; ++i) {
        PushValue(L, msg, f, i, call);
        lua_rawseti(L, -2, i + 1);
      }
      lua_rawset(L, -3);
    } else if (r->HasField(msg, f)) {
      PushName(L, f);
      PushValue(L, msg, f, -1, call);
      lua_rawset(L, -3);
    }
  }
}

}  // namespace lua::pb
