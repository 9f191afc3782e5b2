// The pb module in real LuaJIT states: scripts encode and decode against
// descriptor sets built here, and bytes are checked against libprotobuf's own
// dynamic messages in both directions.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>

#include <memory>
#include <string>

#include "lua/pb/LuaPb.h"
#include "support/PbGameSchema.h"

namespace gpb = google::protobuf;

namespace {

// The schema of support/PbGameSchema.h, and a third file that imports it:
//   extra.proto  (proto3, imports game.proto): message Wrapper
constexpr const char* kGameFiles = testing_support::kPbGameSchema;

// This set holds only extra.proto, so its import of game.proto must be met by a file the pool
// already has. That makes it fit for testing a load that builds on an earlier one.
constexpr const char* kExtraFile = R"pb(
file {
  name: "extra.proto" package: "extra" syntax: "proto3" dependency: "game.proto"
  message_type { name: "Wrapper"
    field { name: "item" number: 1 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".game.Item" } }
}
)pb";

// EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
// function that returns one. A text that does not parse marks the test as failed and still hands
// back whatever was read. Parsing treats the set as plain data and does not check that imports or
// type names resolve, so deliberately unsound sets can be built here too.
gpb::FileDescriptorSet ParseSet(const char* text) {
  gpb::FileDescriptorSet set;
  EXPECT_TRUE(gpb::TextFormat::ParseFromString(text, &set));
  return set;
}

std::string Serialized(const char* text) { return ParseSet(text).SerializeAsString(); }

// Assertion helpers for the scripts: deep comparison and expected errors.
constexpr const char* kPrelude = R"lua(
function same(a, b)
  if type(a) ~= "table" or type(b) ~= "table" then return a == b end
  for k, v in pairs(a) do if not same(v, b[k]) then return false end end
  for k in pairs(b) do if a[k] == nil then return false end end
  return true
end
function show(v)
  if type(v) == "string" then return string.format("%q", v) end
  if type(v) ~= "table" then return tostring(v) end
  local keys = {}
  for k in pairs(v) do keys[#keys + 1] = k end
  table.sort(keys, function(x, y) return tostring(x) < tostring(y) end)
  local parts = {}
  for _, k in ipairs(keys) do parts[#parts + 1] = "[" .. show(k) .. "]=" .. show(v[k]) end
  return "{" .. table.concat(parts, ",") .. "}"
end
function expect_same(got, want, what)
  if not same(got, want) then error((what or "") .. ": got " .. show(got) .. ", want " .. show(want), 2) end
end
function round(type_name, t) return pb.decode(type_name, pb.encode(type_name, t)) end
function expect_error(want, f, ...)
  local ok, err = pcall(f, ...)
  if ok then error("no error, want one with: " .. want, 2) end
  if not string.find(err, want, 1, true) then error("error '" .. err .. "' lacks '" .. want .. "'", 2) end
end
)lua";

// Gives each test a Lua state of its own with the module in the global pb, the helper functions
// defined and the game schema loaded. Tests hand binary data to scripts and back through named
// globals, and judge a script by the error text that Run returns.
class PbTest : public testing::Test {
 protected:
  // A constructor cannot use ASSERT macros, so a failed step is only recorded and the later steps
  // still run. The helpers look up pb when they are called, not when they are defined, and stay
  // available to later chunks because they are globals.
  PbTest() {
    L = luaL_newstate();
    luaL_openlibs(L);
    // Called as a plain C function, the opener leaves the module on top of this state's stack,
    // where lua_setglobal pops it into its name.
    luaopen_pb(L);
    lua_setglobal(L, "pb");
    EXPECT_EQ(Run(kPrelude), "");
    SetBytes("game_set", Serialized(kGameFiles));
    // pb.load reports failure by returning nil and a message. The assert turns that into a Lua
    // error, so the reason shows up in the text compared with the empty string.
    EXPECT_EQ(Run("assert(pb.load(game_set))"), "");
  }
  ~PbTest() override { lua_close(L); }

  // Runs a chunk named "test"; returns its error message, or "" on success.
  std::string Run(const std::string& code) {
    // A non-zero result from either call leaves one error value on the stack: the loader's for a
    // syntax error, lua_pcall's for a runtime error. The short circuit matters, since after a
    // failed load there is no function to call. The "=" in the chunk name makes Lua use the rest
    // as it stands, so positions read "test:2:".
    if (luaL_loadbuffer(L, code.data(), code.size(), "=test") || lua_pcall(L, 0, 0, 0)) {
      // An error value can be a table or nil, for which lua_tostring gives null, and a std::string
      // must not be built from that. The text is copied before the pop because Lua may free the
      // string once it leaves the stack.
      std::string error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(non-string error)";
      lua_pop(L, 1);
      return error;
    }
    return "";
  }
  // The length is passed explicitly because serialized messages may contain zero bytes. Lua makes
  // its own copy, so a temporary string is fine as the argument.
  void SetBytes(const char* name, const std::string& bytes) {
    lua_pushlstring(L, bytes.data(), bytes.size());
    lua_setglobal(L, name);
  }
  // Reads a global back with its full length, embedded zeros included. A global that is unset or
  // not convertible to a string gives an empty result rather than an error. The copy is made
  // before the pop, while the stack still keeps the Lua string alive.
  std::string Bytes(const char* name) {
    lua_getglobal(L, name);
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    std::string bytes = s ? std::string(s, n) : std::string();
    lua_pop(L, 1);
    return bytes;
  }

  // Owned by the fixture: created in the constructor and closed in the destructor. A derived
  // fixture's own members are destroyed before it is closed.
  lua_State* L;
};

// A row is field, value and an optional third entry for the result when it differs from the input.
// 64-bit results come back as numbers up to 2^53 in magnitude and as decimal strings beyond,
// because a Lua number is a double and cannot hold every larger integer: 9007199254740992 stays a
// number, 9007199254740993 comes back as text. The float rows use values a 32-bit float holds
// exactly, down to 2^-149, so plain equality works. NaN is checked apart from the table because it
// is not equal to itself.
TEST_F(PbTest, ScalarsRoundTripAtTheirEdges) {
  EXPECT_EQ(Run(R"lua(
    local cases = {
      {"i32", -2147483648}, {"i32", 2147483647}, {"i32", -1},
      {"i64", -9007199254740992}, {"i64", 9007199254740992},
      {"i64", "9223372036854775807"}, {"i64", "-9223372036854775808"},
      {"u32", 4294967295}, {"u64", "18446744073709551615"}, {"u64", 9007199254740992},
      {"s32", -2147483648}, {"s64", "-9223372036854775808"}, {"s64", -1},
      {"f32", 4294967295}, {"f64", "18446744073709551615"},
      {"sf32", -2147483648}, {"sf64", "-9223372036854775807"},
      {"fl", 1.5}, {"fl", -0.25}, {"fl", 3.4028234663852886e38}, {"fl", 1/0}, {"fl", 2^-149},
      {"db", 1.7976931348623157e308}, {"db", 4.9406564584124654e-324}, {"db", -1/0}, {"db", -123.456},
      {"b", true}, {"str", "h\195\169llo\0world"}, {"raw", "\0\1\255\128"},
      {"color", "BLUE"},
      -- 64-bit fields take numbers and decimal strings; small values come back as numbers
      {"i64", "-42", -42}, {"u64", "9007199254740992", 9007199254740992},
      {"i64", 2^60, "1152921504606846976"}, {"u64", 2^63, "9223372036854775808"},
      {"i64", "9007199254740993", "9007199254740993"}, {"i64", "-9007199254740993", "-9007199254740993"},
    }
    for _, c in ipairs(cases) do
      local field, value, want = c[1], c[2], c[3]
      if want == nil then want = value end
      local got = round("game.Scalars", {[field] = value})
      expect_same(got, {[field] = want}, field .. "=" .. tostring(value))
    end
    local nan = round("game.Scalars", {db = 0/0, fl = 0/0})
    assert(nan.db ~= nan.db and nan.fl ~= nan.fl, "NaN survives")
  )lua"),
            "");
}

// RED is the enum's zero value, so it vanishes like the zero numbers. In the last line the empty
// list and the empty map leave no trace, while an empty submessage is still present and decodes to
// an empty table.
TEST_F(PbTest, DefaultValuesAreAbsentUnlessPresenceIsTracked) {
  EXPECT_EQ(Run(R"lua(
    local bytes = pb.encode("game.Scalars", {i32 = 0, str = "", b = false, color = "RED", db = 0})
    assert(bytes == "", "proto3 defaults are not written")
    expect_same(pb.decode("game.Scalars", bytes), {})
    -- explicit presence and oneof members keep a zero
    expect_same(round("game.Scalars", {opt = 0}), {opt = 0})
    expect_same(round("game.Bag", {number = 0}), {number = 0})
    expect_same(round("game.Bag", {items = {}, counts = {}, main = {}}), {main = {}})
  )lua"),
            "");
}

// Names and numbers are accepted side by side, even within one list, and decoding prefers the
// name: 2 comes back as "BLUE". The unnamed 9 keeps its position between its neighbours instead of
// being dropped.
TEST_F(PbTest, EnumsByNameOrNumber) {
  EXPECT_EQ(Run(R"lua(
    expect_same(round("game.Scalars", {color = 1}), {color = "GREEN"})
    expect_same(round("game.Scalars", {color = "GREEN"}), {color = "GREEN"})
    -- a value this schema does not name stays a number
    expect_same(round("game.Scalars", {color = 7}), {color = 7})
    expect_same(round("game.Bag", {colors = {"RED", 2, 9, "GREEN"}}), {colors = {"RED", "BLUE", 9, "GREEN"}})
  )lua"),
            "");
}

// The expected table is written out in full because some values change form. In doubles
// 18446744073709551615 rounds to 2^64, so subtracting 2^60 gives exactly 17293822569102704640,
// which is returned as text for being above 2^53. The by_id key 9007199254740993 has to be a
// string for the same reason. Empty messages inside the list must survive, or later elements would
// shift, and map entries whose value is a default, such as gems = 0, are kept, unlike plain
// fields.
TEST_F(PbTest, NestedRepeatedMapsAndOneof) {
  EXPECT_EQ(Run(R"lua(
    local bag = {
      items = {{id = 1, name = "sword", tags = {3, 1, 2}}, {id = 2}, {}},
      main = {id = 9, name = "shield"},
      names = {"a", "", "c"},
      counts = {gold = 10, gems = 0, [""] = -1},
      by_id = {[1] = {name = "one"}, [-5] = {}, ["9007199254740993"] = {id = 3}},
      flags = {[true] = "yes", [false] = ""},
      big = {0, 18446744073709551615 - 2^60, "18446744073709551615"},
      item = {id = 4},
      child = {text = "inner", child = {number = 5}},
    }
    expect_same(round("game.Bag", bag), {
      items = {{id = 1, name = "sword", tags = {3, 1, 2}}, {id = 2}, {}},
      main = {id = 9, name = "shield"},
      names = {"a", "", "c"},
      counts = {gold = 10, gems = 0, [""] = -1},
      by_id = {[1] = {name = "one"}, [-5] = {}, ["9007199254740993"] = {id = 3}},
      flags = {[true] = "yes", [false] = ""},
      big = {0, "17293822569102704640", "18446744073709551615"},
      item = {id = 4},
      child = {text = "inner", child = {number = 5}},
    })
    -- the oneof case is whichever member is present
    expect_same(round("game.Bag", {text = "hi"}), {text = "hi"})
  )lua"),
            "");
}

// A row is the expected text, the function, the type name and the argument. The text is searched
// as a plain substring, so brackets and dots in it are not pattern characters. Paths count list
// elements from 1, as in items[2].id. A table with only the key id has length 0, hence "keys
// 1..0". The cycle table contains itself, so only the depth limit ends its encoding. The row
// without an argument passes nil. After each failure a normal round trip in the same state must
// still work.
TEST_F(PbTest, BadInputIsALuaErrorNamingTheFieldAndTheStateGoesOn) {
  EXPECT_EQ(Run(R"lua(
    local whole = pb.encode("game.Bag", {items = {{id = 1, name = "sword"}}})
    local cycle = {} cycle.child = cycle
    local cases = {
      {"malformed or truncated buffer", pb.decode, "game.Bag", "\255\255\255\255"},
      {"malformed or truncated buffer", pb.decode, "game.Bag", whole:sub(1, -2)},
      {"malformed or truncated buffer", pb.decode, "game.Scalars", "\114\1\255"},  -- str with invalid UTF-8
      {"pb.encode: unknown message type 'game.Nope'", pb.encode, "game.Nope", {}},
      {"pb.decode: unknown message type 'game.Nope'", pb.decode, "game.Nope", ""},
      {"field 'i32': int32 expected, got string", pb.encode, "game.Scalars", {i32 = "5"}},
      {"field 'str': string expected, got table", pb.encode, "game.Scalars", {str = {}}},
      {"field 'str': string expected, got number", pb.encode, "game.Scalars", {str = 5}},
      {"field 'b': bool expected, got number", pb.encode, "game.Scalars", {b = 1}},
      {"field 'db': double expected, got string", pb.encode, "game.Scalars", {db = "1"}},
      {"field 'i32': integer expected, got 1.5", pb.encode, "game.Scalars", {i32 = 1.5}},
      {"field 'i32': 2147483648 is out of range for int32", pb.encode, "game.Scalars", {i32 = 2^31}},
      {"field 'u32': -1 is out of range for uint32", pb.encode, "game.Scalars", {u32 = -1}},
      {"field 'u64': decimal integer expected, got \"-1\"", pb.encode, "game.Scalars", {u64 = "-1"}},
      {"field 'i64': decimal integer expected, got \"12abc\"", pb.encode, "game.Scalars", {i64 = "12abc"}},
      {"field 'i64': \"9223372036854775808\" is out of range for int64", pb.encode, "game.Scalars",
       {i64 = "9223372036854775808"}},
      {"field 'i64': 9223372036854775808 is out of range for int64", pb.encode, "game.Scalars", {i64 = 2^63}},
      {"field 'fl': 1e+39 is out of range for float", pb.encode, "game.Scalars", {fl = 1e39}},
      {"field 'color': unknown value \"PURPLE\" for enum game.Color", pb.encode, "game.Scalars",
       {color = "PURPLE"}},
      {"field 'color': enum game.Color (a name or a number) expected, got boolean", pb.encode, "game.Scalars",
       {color = true}},
      {"field 'str': string is not valid UTF-8", pb.encode, "game.Scalars", {str = "\255"}},
      {"field 'nmae': no such field in game.Item", pb.encode, "game.Item", {nmae = "x"}},
      {"field '[1]': field names are strings, got number", pb.encode, "game.Item", {1}},
      {"field 'items[2].id': int32 expected, got string", pb.encode, "game.Bag", {items = {{id = 1}, {id = "x"}}}},
      {"field 'items': list expected (keys 1..0), got a table with other keys", pb.encode, "game.Bag",
       {items = {id = 1}}},
      {"field 'items[1]': table for game.Item expected, got number", pb.encode, "game.Bag", {items = {1}}},
      {"field 'main': table for game.Item expected, got string", pb.encode, "game.Bag", {main = "x"}},
      {"field 'counts[1]': key: string expected, got number", pb.encode, "game.Bag", {counts = {[1] = 2}}},
      {"field 'counts[\"a\"]': int32 expected, got boolean", pb.encode, "game.Bag", {counts = {a = true}}},
      {"field 'by_id[7].nmae': no such field in game.Item", pb.encode, "game.Bag", {by_id = {[7] = {nmae = 1}}}},
      {"already has", pb.encode, "game.Bag", {text = "a", number = 1}},
      {"nested more than 100 levels deep", pb.encode, "game.Bag", cycle},
      {"missing required fields: name", pb.encode, "legacy.Account", {level = 2}},
      {"missing required fields: name", pb.decode, "legacy.Account", ""},
      {"table expected, got string", pb.encode, "game.Item", "x"},
      {"string expected, got nil", pb.decode, "game.Item"},
    }
    for i, c in ipairs(cases) do
      expect_error(c[1], c[2], c[3], c[4])
      assert(pb.decode("game.Item", pb.encode("game.Item", {id = i})).id == i, "usable after case " .. i)
    end
    collectgarbage()
  )lua"),
            "");
}

TEST_F(PbTest, ErrorMessageCarriesTheScriptLocationAndTheType) {
  EXPECT_EQ(Run("\n pb.encode('.game.Bag', {main = {tags = {1, 'two'}}})"),
            "test:2: pb.encode(game.Bag): field 'main.tags[2]': int32 expected, got string");
}

TEST_F(PbTest, LoadingIsAllOrNothingAndMayBuildOnEarlierLoads) {
  // The first file is valid on its own and the second imports a file that is in neither the set
  // nor the pool. If loading kept the valid part, fine.Ok would become known.
  gpb::FileDescriptorSet broken = ParseSet(R"pb(
    file { name: "fine.proto" package: "fine" syntax: "proto3" message_type { name: "Ok" } }
    file { name: "broken.proto" package: "broken" syntax: "proto3" dependency: "missing.proto" }
  )pb");
  // Here the second file defines game.Item again, which the fixture has already loaded from
  // another file, and again a valid file comes first.
  gpb::FileDescriptorSet clash = ParseSet(R"pb(
    file { name: "fine.proto" package: "fine" syntax: "proto3" message_type { name: "Ok" } }
    file { name: "clash.proto" package: "game" syntax: "proto3" message_type { name: "Item" } }
  )pb");
  SetBytes("broken_set", broken.SerializeAsString());
  SetBytes("clash_set", clash.SerializeAsString());
  SetBytes("extra_set", Serialized(kExtraFile));
  // A failed load returns nil and a message naming the culprit instead of raising. The check that
  // fine.Ok is unknown comes after both failed loads, so it covers them together. The last load
  // succeeds with extra.proto alone because its import is found among the files loaded earlier.
  EXPECT_EQ(Run(R"lua(
    assert(pb.load(game_set) == true, "the same files again are skipped")
    local ok, err = pb.load("\255\255")
    assert(ok == nil and err == "pb.load: not a serialized FileDescriptorSet", err)
    ok, err = pb.load(broken_set)
    assert(ok == nil and err:find("broken.proto", 1, true) and err:find("missing.proto", 1, true), err)
    ok, err = pb.load(clash_set)
    assert(ok == nil and err:find("game.Item", 1, true), err)
    expect_error("unknown message type 'fine.Ok'", pb.encode, "fine.Ok", {})
    assert(pb.load(extra_set))
    expect_same(round("extra.Wrapper", {item = {id = 3}}), {item = {id = 3}})
  )lua"),
            "");
}

// The second state opens the module but loads no descriptors, so a type that the fixture's state
// knows must be unknown there.
TEST_F(PbTest, EachStateHasItsOwnPool) {
  lua_State* other = luaL_newstate();
  luaL_openlibs(other);
  luaopen_pb(other);
  lua_setglobal(other, "pb");
  // pcall catches the error and select(2, ...) keeps just the message, so the chunk itself
  // succeeds and returns it as a value. pb.encode is called straight from pcall, with no script
  // line in between, and the expected message therefore has no position in front.
  const char* code = "return select(2, pcall(pb.encode, 'game.Item', {}))";
  ASSERT_EQ(luaL_dostring(other, code), 0);
  // The returned pointer belongs to a string on the other state's stack, so it has to be compared
  // before that state is closed.
  EXPECT_STREQ(lua_tostring(other, -1), "pb.encode: unknown message type 'game.Item'");
  lua_close(other);

  // Opening the module again in one state shares what was loaded.
  luaopen_pb(L);
  // The schema was loaded through pb only. Decoding through pb2 would fail with an unknown type if
  // opening the module again had started an empty pool.
  lua_setglobal(L, "pb2");
  EXPECT_EQ(Run("assert(pb2.decode('game.Item', pb.encode('game.Item', {id = 5})).id == 5)"), "");
}

// Bytes written by libprotobuf decode to the expected table, and bytes the
// script writes parse into the expected message.
class PbInteropTest : public PbTest {
 protected:
  // Builds the same schema text in a libprotobuf pool that the base constructor has already loaded
  // into Lua, so both sides work from one definition. BuildFile returns null for a file it
  // rejects, and it needs a file's imports to be built first, so the order of files in the set
  // matters.
  PbInteropTest() {
    gpb::FileDescriptorSet set = ParseSet(kGameFiles);
    for (const auto& file : set.file()) EXPECT_NE(pool.BuildFile(file), nullptr);
  }
  // The type must be a full name from the game schema, since the lookup gives null for others. The
  // prototype belongs to the factory, while New returns a separate message that the caller owns
  // and that must not outlive the factory.
  std::unique_ptr<gpb::Message> FromText(const char* type, const char* text) {
    std::unique_ptr<gpb::Message> message(factory.GetPrototype(pool.FindMessageTypeByName(type))->New());
    EXPECT_TRUE(gpb::TextFormat::ParseFromString(text, message.get()));
    return message;
  }

  gpb::DescriptorPool pool;
  // Declared after the pool because it is built on it. Members are destroyed in reverse order, so
  // the factory goes first, while the descriptors it uses still exist.
  gpb::DynamicMessageFactory factory{&pool};
};

// This text and kScalarsLua describe one message in two notations, and both interop tests rely on
// their agreement, so a change to one needs the same change in the other.
constexpr const char* kScalarsText = R"pb(
  i32: -2147483648 i64: -9223372036854775808 u32: 4294967295 u64: 18446744073709551615
  s32: -7 s64: 9007199254740993 f32: 4294967295 f64: 1 sf32: -1 sf64: -9007199254740992
  fl: -2.5 db: 1e-300 b: true str: "caf\303\251" raw: "\000\377" color: BLUE opt: 0
)pb";
// Escapes differ between the notations: protobuf text uses octal and Lua decimal, so \303\251
// there is \195\169 here and \377 is \255. Integers beyond 2^53 are strings, as decoding returns
// them, while -9007199254740992 is still a number.
constexpr const char* kScalarsLua = R"lua({
  i32 = -2147483648, i64 = "-9223372036854775808", u32 = 4294967295, u64 = "18446744073709551615",
  s32 = -7, s64 = "9007199254740993", f32 = 4294967295, f64 = 1, sf32 = -1, sf64 = -9007199254740992,
  fl = -2.5, db = 1e-300, b = true, str = "caf\195\169", raw = "\0\255", color = "BLUE", opt = 0})lua";

// Paired with kBagLua in the same way. It includes an empty list element, an empty map value and a
// map value of 0, which must all remain present in either direction.
constexpr const char* kBagText = R"pb(
  items { id: 1 name: "sword" tags: [3, 1] } items { }
  counts { key: "gold" value: 10 } counts { key: "gems" value: 0 }
  by_id { key: -9007199254740993 value { name: "far" } } by_id { key: 2 value { } }
  item { id: 4 } colors: [GREEN, RED] names: ["x", ""] main { name: "m" }
  flags { key: true value: "on" } big: [1, 18446744073709551615]
  child { text: "deep" }
)pb";
constexpr const char* kBagLua = R"lua({
  items = {{id = 1, name = "sword", tags = {3, 1}}, {}},
  counts = {gold = 10, gems = 0},
  by_id = {["-9007199254740993"] = {name = "far"}, [2] = {}},
  item = {id = 4}, colors = {"GREEN", "RED"}, names = {"x", ""}, main = {name = "m"},
  flags = {[true] = "on"}, big = {1, "18446744073709551615"},
  child = {text = "deep"}})lua";

TEST_F(PbInteropTest, BytesFromLibprotobufDecodeToTheExpectedTable) {
  struct Case {
    const char* type;
    const char* text;
    const char* lua;
  } cases[] = {{"game.Scalars", kScalarsText, kScalarsLua}, {"game.Bag", kBagText, kBagLua}};
  for (const auto& c : cases) {
    SetBytes("bytes", FromText(c.type, c.text)->SerializeAsString());
    // The Lua constant is a bare table constructor, so it can be spliced in as the argument of a
    // call. On a mismatch Run returns the text made by expect_same, which shows both tables.
    EXPECT_EQ(Run(std::string("expect_same(pb.decode('") + c.type + "', bytes), " + c.lua + ")"), "") << c.type;
  }
}

TEST_F(PbInteropTest, BytesFromScriptsParseToTheExpectedMessage) {
  struct Case {
    const char* type;
    const char* text;
    const char* lua;
  } cases[] = {{"game.Scalars", kScalarsText, kScalarsLua}, {"game.Bag", kBagText, kBagLua}};
  for (const auto& c : cases) {
    // ASSERT stops here on failure, since the global would otherwise be unset or still hold the
    // previous case's bytes and the checks below would mislead.
    ASSERT_EQ(Run(std::string("bytes = pb.encode('") + c.type + "', " + c.lua + ")"), "") << c.type;
    auto want = FromText(c.type, c.text);
    // Created from the expected message so that both have the same descriptor, which the
    // comparison requires.
    std::unique_ptr<gpb::Message> got(want->New());
    ASSERT_TRUE(got->ParseFromString(Bytes("bytes"))) << c.type;
    std::string diff;
    gpb::util::MessageDifferencer differencer;
    // Messages are compared rather than bytes because neither map entries nor Lua table traversal
    // have a fixed order, so equal messages may be serialized differently. The report target has
    // to be set before Compare, which fills it.
    differencer.ReportDifferencesToString(&diff);
    EXPECT_TRUE(differencer.Compare(*want, *got)) << c.type << ": " << diff;
  }
}

}  // namespace
