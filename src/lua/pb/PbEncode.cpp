// Lua table -> dynamic message. Tables are read raw (no metamethods), and only
// with Lua API calls that cannot raise, so a bad value comes back as a failure
// with its field path instead of a longjmp through this code.
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

#include "engine/core/Utf8.h"
#include "lua/pb/PbCall.h"

namespace lua::pb {

// The dot depends on what already leads the path, not on `segment`. A failure in `name` of the
// third element of `items` grows from "name" to "[3].name" to "items[3].name", since each level
// adds its own part while the failure returns outward.
void Call::Prefix(std::string_view segment) {
  if (!path.empty() && path.front() != '[') path.insert(0, 1, '.');
  path.insert(0, segment);
}

namespace {

using Field = gpb::FieldDescriptor;

// Both powers of two are exact as doubles, while INT64_MAX and UINT64_MAX would round up to them.
// Range checks therefore compare against these with a strict `<`.
constexpr double kTwo63 = 9223372036854775808.0;
constexpr double kTwo64 = 18446744073709551616.0;

const char* TypeOf(lua_State* L, int index) { return lua_typename(L, lua_type(L, index)); }

// The finite test is needed because trunc(infinity) equals infinity and would pass as an integer.
bool IsInteger(double d) { return std::isfinite(d) && std::trunc(d) == d; }

std::string FormatNumber(double d) {
  char text[32];
  // Below 1e21 the text has at most 21 digits and a sign, so it fits the buffer with its
  // terminator.
  if (IsInteger(d) && std::fabs(d) < 1e21) {
    std::snprintf(text, sizeof text, "%.0f", d);  // every digit, as scripts wrote it
    return text;
  }
  // to_chars writes no terminator, so the string is built from the end pointer. Fractions, huge
  // values, infinities and NaN take this way.
  return std::string(text, std::to_chars(text, text + sizeof text, d).ptr);  // shortest exact form
}

// The value must already be a string: lua_tolstring converts a number in place, which may allocate
// and so raise. The explicit length keeps embedded zero bytes.
std::string Quoted(lua_State* L, int index) {
  size_t n = 0;
  const char* s = lua_tolstring(L, index, &n);
  return "\"" + std::string(s, n) + "\"";
}

// A table key as it reads in a field path: ["name"], [3], [true].
std::string KeySegment(lua_State* L, int index) {
  // Switching on the type formats a number key from its double instead of letting Lua convert it
  // in the stack slot. A key of another type shows only its type name, such as [table].
  switch (lua_type(L, index)) {
    case LUA_TSTRING: return "[" + Quoted(L, index) + "]";
    case LUA_TNUMBER: return "[" + FormatNumber(lua_tonumber(L, index)) + "]";
    case LUA_TBOOLEAN: return lua_toboolean(L, index) ? "[true]" : "[false]";
    default: return std::string("[") + TypeOf(L, index) + "]";
  }
}

// Tests the C++ type, so every 64-bit wire form (sint64, fixed64 and so on) accepts decimal
// strings too.
bool Is64Bit(const Field* f) {
  auto t = f->cpp_type();
  return t == Field::CPPTYPE_INT64 || t == Field::CPPTYPE_UINT64;
}

std::string Expected(const Field* f) {
  if (f->cpp_type() == Field::CPPTYPE_ENUM) return "enum " + f->enum_type()->full_name() + " (a name or a number)";
  if (f->cpp_type() == Field::CPPTYPE_MESSAGE) return "table for " + f->message_type()->full_name();
  if (Is64Bit(f)) return std::string(f->type_name()) + " (a number or a decimal string)";
  return f->type_name();
}

// Returns false like Fail, so callers can return it directly. A boolean given to an int64 field
// reads "int64 (a number or a decimal string) expected, got boolean".
bool WrongType(lua_State* L, int index, const Field* f, Call& call) {
  return call.Fail(Expected(f) + " expected, got " + TypeOf(L, index));
}

bool OutOfRange(std::string value, const Field* f, Call& call) {
  return call.Fail(value + " is out of range for " + f->type_name());
}

// Integers come as Lua numbers with no fraction; 64-bit fields also take
// decimal strings, the only exact form for values beyond 2^53.
template <class T>
bool ReadInteger(lua_State* L, int index, const Field* f, T lo, T hi, Call& call, T& out) {
  // The exact Lua type is tested because lua_isnumber would also accept numeric strings; "12" for
  // an int32 field is refused as a wrong type.
  int type = lua_type(L, index);
  if (type == LUA_TNUMBER) {
    double d = lua_tonumber(L, index);
    if (!IsInteger(d)) return call.Fail("integer expected, got " + FormatNumber(d));
    // This check must precede the cast, since converting a double outside the target's range is
    // undefined. For signed types -2^63 passes and 2^63 does not.
    bool fits = std::is_signed_v<T> ? (d >= -kTwo63 && d < kTwo63) : (d >= 0 && d < kTwo64);
    if (!fits) return OutOfRange(FormatNumber(d), f, call);
    using Wide = std::conditional_t<std::is_signed_v<T>, int64_t, uint64_t>;
    // The second check applies the field's own limits: 3000000000 passes the 64-bit test above,
    // but exceeds 2147483647 and is refused for int32.
    Wide wide = static_cast<Wide>(d);
    if (wide < static_cast<Wide>(lo) || wide > static_cast<Wide>(hi)) return OutOfRange(FormatNumber(d), f, call);
    out = static_cast<T>(wide);
    return true;
  }
  if (type == LUA_TSTRING && Is64Bit(f)) {
    size_t n = 0;
    const char* s = lua_tolstring(L, index, &n);
    // from_chars accepts no leading space or plus sign, and a minus only for signed types. It
    // stops at the first character it cannot use, so "12x" parses 12 but is refused below because
    // `end` falls short of the string's end.
    auto [end, ec] = std::from_chars(s, s + n, out);
    if (ec == std::errc::result_out_of_range) return OutOfRange(Quoted(L, index), f, call);
    if (ec != std::errc() || end != s + n) return call.Fail("decimal integer expected, got " + Quoted(L, index));
    return true;
  }
  return WrongType(L, index, f, call);
}

bool ReadEnum(lua_State* L, int index, const Field* f, Call& call, int& out) {
  if (lua_type(L, index) == LUA_TSTRING) {
    size_t n = 0;
    const char* s = lua_tolstring(L, index, &n);
    const gpb::EnumValueDescriptor* value = f->enum_type()->FindValueByName(std::string(s, n));
    if (!value) return call.Fail("unknown value " + Quoted(L, index) + " for enum " + f->enum_type()->full_name());
    out = value->number();
    return true;
  }
  // Numbers outside the declared values are kept: open enums carry them as
  // they are, closed ones as unknown fields.
  if (lua_type(L, index) == LUA_TNUMBER) {
    // Enum numbers are 32-bit signed, so a fraction or 2^31 fails here even though undeclared
    // values pass.
    int32_t v = 0;
    if (!ReadInteger<int32_t>(L, index, f, INT32_MIN, INT32_MAX, call, v)) return false;
    out = v;
    return true;
  }
  return WrongType(L, index, f, call);
}

// Stores one value: sets a singular field, or appends to a repeated one.
bool Store(lua_State* L, int index, gpb::Message& msg, const Field* f, bool add, Call& call, int depth) {
  // Lua values are checked by exact type, without Lua's coercions. `index` must be absolute,
  // because nested tables push onto the stack while it is in use.
  const gpb::Reflection* r = msg.GetReflection();
  switch (f->cpp_type()) {
    case Field::CPPTYPE_INT32: {
      int32_t v = 0;
      if (!ReadInteger<int32_t>(L, index, f, INT32_MIN, INT32_MAX, call, v)) return false;
      add ? r->AddInt32(&msg, f, v) : r->SetInt32(&msg, f, v);
      return true;
    }
    case Field::CPPTYPE_INT64: {
      int64_t v = 0;
      if (!ReadInteger<int64_t>(L, index, f, INT64_MIN, INT64_MAX, call, v)) return false;
      add ? r->AddInt64(&msg, f, v) : r->SetInt64(&msg, f, v);
      return true;
    }
    case Field::CPPTYPE_UINT32: {
      uint32_t v = 0;
      if (!ReadInteger<uint32_t>(L, index, f, 0, UINT32_MAX, call, v)) return false;
      add ? r->AddUInt32(&msg, f, v) : r->SetUInt32(&msg, f, v);
      return true;
    }
    case Field::CPPTYPE_UINT64: {
      uint64_t v = 0;
      if (!ReadInteger<uint64_t>(L, index, f, 0, UINT64_MAX, call, v)) return false;
      add ? r->AddUInt64(&msg, f, v) : r->SetUInt64(&msg, f, v);
      return true;
    }
    case Field::CPPTYPE_DOUBLE: {
      // NaN and infinities are stored as they are; only the Lua type can fail.
      if (lua_type(L, index) != LUA_TNUMBER) return WrongType(L, index, f, call);
      double v = lua_tonumber(L, index);
      add ? r->AddDouble(&msg, f, v) : r->SetDouble(&msg, f, v);
      return true;
    }
    case Field::CPPTYPE_FLOAT: {
      if (lua_type(L, index) != LUA_TNUMBER) return WrongType(L, index, f, call);
      double d = lua_tonumber(L, index);
      // Narrowing a finite double beyond the float range is undefined.
      if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return OutOfRange(FormatNumber(d), f, call);
      float v = static_cast<float>(d);
      add ? r->AddFloat(&msg, f, v) : r->SetFloat(&msg, f, v);
      return true;
    }
    case Field::CPPTYPE_BOOL: {
      // Without this check lua_toboolean would turn 0, "" or any table into true.
      if (lua_type(L, index) != LUA_TBOOLEAN) return WrongType(L, index, f, call);
      bool v = lua_toboolean(L, index);
      add ? r->AddBool(&msg, f, v) : r->SetBool(&msg, f, v);
      return true;
    }
    case Field::CPPTYPE_ENUM: {
      int v = 0;
      if (!ReadEnum(L, index, f, call, v)) return false;
      // The number-based setters are used because `v` may have no value descriptor.
      add ? r->AddEnumValue(&msg, f, v) : r->SetEnumValue(&msg, f, v);
      return true;
    }
    case Field::CPPTYPE_STRING: {
      // Covers string and bytes fields alike. Numbers are refused rather than converted in place
      // by lua_tolstring.
      if (lua_type(L, index) != LUA_TSTRING) return WrongType(L, index, f, call);
      size_t n = 0;
      const char* s = lua_tolstring(L, index, &n);
      // proto3 strings must be UTF-8; a peer's parser rejects anything else,
      // so we refuse to write it.
      if (f->type() == Field::TYPE_STRING && f->file()->syntax() == gpb::FileDescriptor::SYNTAX_PROTO3 &&
          !engine::utf8::IsValid({s, n}))
        return call.Fail("string is not valid UTF-8 (use a bytes field for raw bytes)");
      add ? r->AddString(&msg, f, std::string(s, n)) : r->SetString(&msg, f, std::string(s, n));
      return true;
    }
    case Field::CPPTYPE_MESSAGE: {
      if (lua_type(L, index) != LUA_TTABLE) return WrongType(L, index, f, call);
      // The submessage belongs to `msg` and is created before its table is read, so an empty table
      // still yields a present, empty message.
      gpb::Message* sub = add ? r->AddMessage(&msg, f) : r->MutableMessage(&msg, f);
      // Only entering a message raises the depth; lists and maps add no level of their own.
      return FillMessage(L, index, *sub, call, depth + 1);
    }
  }
  return call.Fail("unsupported field type");
}

// A repeated field takes a list: keys exactly 1..n, so that a single message
// or a map passed by mistake is refused instead of encoding as empty.
bool FillList(lua_State* L, int index, gpb::Message& msg, const Field* f, Call& call, int depth) {
  if (lua_type(L, index) != LUA_TTABLE) return call.Fail(std::string("list expected, got ") + TypeOf(L, index));
  // Length and key count must agree: {1, 2, x = 3} has length 2 but three keys and is refused. An
  // empty table gives 0 and 0 and appends nothing.
  size_t n = lua_objlen(L, index);
  size_t count = 0;
  lua_pushnil(L);
  while (lua_next(L, index)) {
    lua_pop(L, 1);
    ++count;
  }
  if (count != n) return call.Fail("list expected (keys 1.." + std::to_string(n) + "), got a table with other keys");
  for (size_t i = 1; i <= n; ++i) {
    // Equal counts do not rule out a hole: keys 1, 3 and "x" can report length 3 with three keys,
    // and then element 2 is nil here.
    lua_rawgeti(L, index, static_cast<int>(i));
    bool ok = lua_isnil(L, -1) ? call.Fail("list expected, got a table with a hole")
                               : Store(L, lua_gettop(L), msg, f, true, call, depth);
    lua_pop(L, 1);
    if (!ok) {
      call.Prefix("[" + std::to_string(i) + "]");
      return false;
    }
  }
  return true;
}

// Reflection presents a map as a repeated field of entry messages, so each Lua pair is appended as
// one entry whose key and value are stored as singular fields.
bool FillMap(lua_State* L, int index, gpb::Message& msg, const Field* f, Call& call, int depth) {
  if (lua_type(L, index) != LUA_TTABLE) return WrongType(L, index, f, call);
  const gpb::Reflection* r = msg.GetReflection();
  const Field* keyField = f->message_type()->map_key();
  const Field* valueField = f->message_type()->map_value();
  lua_pushnil(L);
  while (lua_next(L, index)) {
    int value = lua_gettop(L);
    gpb::Message* entry = r->AddMessage(&msg, f);
    bool ok = Store(L, value - 1, *entry, keyField, false, call, depth);
    // Runs before the value is tried, so the "key: " mark appears only when the key itself was
    // refused.
    if (!ok) call.problem.insert(0, "key: ");
    ok = ok && Store(L, value, *entry, valueField, false, call, depth);
    if (!ok) {
      call.Prefix(KeySegment(L, value - 1));
      lua_pop(L, 2);
      return false;
    }
    // Pops the value but leaves the key, which lua_next needs to find the next pair.
    lua_pop(L, 1);
  }
  return true;
}

}  // namespace

// Each level holds a key and value here, and a list or map adds at most two more slots, which is
// where kSlotsPerLevel comes from. `index` must be absolute, and the stack is back at its entry
// height on success and failure.
bool FillMessage(lua_State* L, int index, gpb::Message& msg, Call& call, int depth) {
  // Depth 100 is still filled and 101 refused, so a table containing itself ends in an error
  // instead of endless recursion.
  if (depth > kMaxDepth)
    return call.Fail("nested more than " + std::to_string(kMaxDepth) + " levels deep (a table that contains itself?)");
  const gpb::Descriptor* d = msg.GetDescriptor();
  const gpb::Reflection* r = msg.GetReflection();
  lua_pushnil(L);
  while (lua_next(L, index)) {
    int value = lua_gettop(L);
    int key = value - 1;
    // The key's type is settled before lua_tolstring touches it: converting a number key in place
    // would confuse the next lua_next.
    bool named = lua_type(L, key) == LUA_TSTRING;
    const Field* f = nullptr;
    if (named) {
      size_t n = 0;
      const char* s = lua_tolstring(L, key, &n);
      f = d->FindFieldByName(std::string(s, n));
    }
    bool ok;
    if (!f) {
      ok = named ? call.Fail("no such field in " + d->full_name())
                 : call.Fail(std::string("field names are strings, got ") + TypeOf(L, key));
    } else if (const gpb::OneofDescriptor* oneof = f->real_containing_oneof(); oneof && r->HasOneof(msg, oneof)) {
      // Lua's traversal order is unspecified, so which of two members counts as already set can
      // vary. Synthetic oneofs of proto3 optional fields are not considered here.
      ok = call.Fail("oneof '" + oneof->name() + "' already has '" + r->GetOneofFieldDescriptor(msg, oneof)->name() +
                     "' set");
    } else if (f->is_map()) {
      // Map fields also report is_repeated, so they must be tested before lists.
      ok = FillMap(L, value, msg, f, call, depth);
    } else if (f->is_repeated()) {
      ok = FillList(L, value, msg, f, call, depth);
    } else {
      ok = Store(L, value, msg, f, false, call, depth);
    }
    if (!ok) {
      // Adds this level's name to whatever the failing call left in the path; enclosing levels
      // then add theirs.
      if (f)
        call.Prefix(f->name());
      else if (named)
        call.Prefix(lua_tostring(L, key));
      else
        call.Prefix(KeySegment(L, key));
      lua_pop(L, 2);
      return false;
    }
    lua_pop(L, 1);
  }
  return true;
}

}  // namespace lua::pb
