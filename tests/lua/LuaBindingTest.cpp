// What scripts see of a described host class, in a real LuaJIT state.
#include <gtest/gtest.h>

#include "LuaFixture.h"
#include "engine/core/ClientContext.h"
#include "engine/core/GameObject.h"

using engine::LogType;
using engine::Variant;

namespace luatest {
namespace {

// Lua chunks here use host classes that the fixture registers, and the tests compare what comes
// back as engine::Variant values or as logged errors. Good uses go through Eval, which yields nil
// after an error, so the log has to be checked as well where nil is expected. Misuse goes through
// ExpectOneError, which clears the shared log and then matches the first line of the single error.
// Some tests also read or call the host side directly, through Counter's statics or the current
// client's tally, to show that both sides see the same data.
class LuaBindingTest : public LuaFixture {
 protected:
  // The chunk fails with exactly one logged error whose first line is `message`.
  void ExpectOneError(const std::string& chunk, const std::string& message) {
    SCOPED_TRACE(chunk);
    // Without this, errors from an earlier chunk in the same test would be counted below.
    log.clear();
    EXPECT_FALSE(Run(chunk));
    auto errors = Messages(LogType::Error);
    // This must stop the helper on a wrong count, because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    // The traceback follows the first newline. With no newline, find returns npos and substr keeps
    // the whole message.
    EXPECT_EQ(errors[0].substr(0, errors[0].find('\n')), message);
  }
};

TEST_F(LuaBindingTest, ScriptsUseClassesThroughTheirDescription) {
  struct Case {
    const char* expression;
    Variant expected;
  };
  // Eval puts 'return ' in front of the text, so a case that needs statements wraps them in a
  // function called on the spot. Parentheses around a call cut its results to the first:
  // (pcall(...)) gives just false, without the error message.
  const Case cases[] = {
      {"Test.Counter.Twice(21)", Variant(42.0)},
      {"Test.Counter.New(5).value", Variant(5.0)},
      {"Test.Counter.New():Add(3)", Variant(3.0)},
      {"(function() local c = Test.Counter.New(1); c.value = 9; return c:Add(1) end)()", Variant(10.0)},
      {"Test.Counter.New().name", Variant("counter")},
      {"(function() local c = Test.Counter.New(); c.name = 'x'; return c.name end)()", Variant("x")},
      {"Test.Counter.New().id", Variant(7.0)},
      // overloads by argument type, whatever their order
      {"Test.Counter.Md5('abc')", Variant("text")},
      {"Test.Counter.Md5(Engine.ByteArray.FromString('abc'))", Variant("bytes")},
      // out-parameters as extra results
      {"select('#', Test.Counter.TryParse('12'))", Variant(2.0)},
      {"select(2, Test.Counter.TryParse('12'))", Variant(12.0)},
      {"(Test.Counter.TryParse('x'))", Variant(false)},
      // maps as tables keyed by names or numbers, an empty table an empty map
      {"(function() local d = Test.Counter.Doubled({a = 1, b = 20}) return d.a .. ',' .. d.b end)()", Variant("2,40")},
      {"next(Test.Counter.Doubled({}))", Variant()},
      {"next(Test.Counter.Doubled(nil))", Variant()},
      {"Test.Counter.ByNumber({[7] = 'x', [3] = 'y'})", Variant("3y7x")},
      {"(pcall(Test.Counter.Doubled, {1, 2}))", Variant(false)},
      {"(pcall(Test.Counter.Doubled, {a = 'text'}))", Variant(false)},
      // a table of names only where a list is wanted is an empty list, as ever
      {"Test.Counter.Sum({a = 1})", Variant(0.0)},
      // enums: nested in a class and at namespace level
      {"Test.Counter.Color.Green", Variant(2.0)},
      {"Test.Color.Red", Variant(1.0)},
      // statics: fields, read-only properties, enum-typed fields set by number
      {"(function() Test.Counter.active = true; return Test.Counter.active end)()", Variant(true)},
      {"Test.Counter.version", Variant("1.2")},
      {"(function() Test.Counter.color = 2; return Test.Counter.color end)()", Variant(2.0)},
      // base classes: methods, properties and statics
      {"Test.Special.New():Add(2)", Variant(2.0)},
      {"(function() local s = Test.Special.New(); s:Add(4); return s:Twice() end)()", Variant(8.0)},
      {"Test.Special.New().name", Variant("counter")},
      {"Test.Special.Twice(2)", Variant(4.0)},
      // identity: one host object is one script value
      {"Test.Counter.Shared() == Test.Counter.Shared()", Variant(true)},
      {"rawequal(Test.Counter.Shared(), Test.Counter.Shared())", Variant(true)},
      {"Test.Counter.New() == Test.Counter.New()", Variant(false)},
      {"Test.Counter.Sum({1, 2, 3})", Variant(6.0)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(Eval(c.expression), c.expected);
  }
  // The cases built on next(...) expect nil, which Eval also gives after an error; the empty log
  // rules that out. The pcall cases leave no entry because the script itself catches the error.
  EXPECT_TRUE(Messages(LogType::Error).empty());
  EXPECT_TRUE(Counter::active) << "a script sets the host's static";
}

TEST_F(LuaBindingTest, StaticsOverAClientsStateReadAndWriteTheCurrentClients) {
  // These values go to the client that is current outside the block below.
  ASSERT_TRUE(Run("Test.Counter.owner = 'first'; Test.Counter.total = 3"));
  {
    engine::ClientContext other;
    // From here to the end of the block, other is the current client. The Lua state stays the
    // same, so 'none0' comes from the new client's own owner and total. in is declared after other
    // and therefore ends before it.
    engine::ClientContext::Scope in(other);
    EXPECT_EQ(Eval("Test.Counter.owner .. Test.Counter.total"), Variant("none0"));
    ASSERT_TRUE(Run("Test.Counter.owner = 'second'"));
    EXPECT_EQ(CurrentTally().owner, "second");
  }
  // Leaving the scope brings back 'first' and 3; the write of 'second' stayed with the other
  // client.
  EXPECT_EQ(Eval("Test.Counter.owner .. Test.Counter.total"), Variant("first3"));
  EXPECT_EQ(CurrentTally().owner, "first");
  ExpectOneError("Test.Counter.total = 'many'", "test:1: Test.Counter.total: number expected, got string");
}

TEST_F(LuaBindingTest, MisuseRaisesErrorsNamingClassAndMember) {
  struct Case {
    const char* chunk;
    const char* message;
  };
  // Chunks run under the name "test", hence the 'test:1:' prefix. Md5 has two overloads, so its
  // message lists both. In New().Add(1) the dot passes 1 where ':' would pass the object, and the
  // message reports that number as the wrong receiver.
  const Case cases[] = {
      {"Test.Counter.New().id = 3", "test:1: Test.Counter.id is read-only"},
      {"Test.Counter.version = '2'", "test:1: Test.Counter.version is read-only"},
      {"Test.Counter.New().nope = 1", "test:1: Test.Counter has no field or property 'nope'"},
      {"Test.Counter.Twice('x')", "test:1: Test.Counter.Twice: takes (number), got (string)"},
      {"Test.Counter.Md5(true)", "test:1: Test.Counter.Md5: takes (string) or (byte array), got (boolean)"},
      {"Test.Counter.New().value = 'many'", "test:1: Test.Counter.value: number expected, got string"},
      {"Test.Counter.active = 'yes'", "test:1: Test.Counter.active: boolean expected, got string"},
      {"Test.Counter.New().Add(1)", "test:1: Test.Counter.Add: call it with ':' on a Test.Counter (got number)"},
      {"Test.Counter.Throw()", "test:1: Test.Counter.Throw: boom"},
  };
  for (auto& c : cases) ExpectOneError(c.chunk, c.message);
  EXPECT_EQ(Eval("1 + 1"), Variant(2.0)) << "the state is still usable";
}

TEST_F(LuaBindingTest, ErrorsInScriptsAreLoggedWithTheirTraceback) {
  // inner() is called as a statement, not returned. A tail call would drop outer's frame, and the
  // traceback could not name it.
  EXPECT_FALSE(state->DoString("local function inner() error('bad thing') end\n"
                               "function outer() inner() end\n"
                               "outer()",
                               "level"));
  auto errors = Messages(LogType::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].substr(0, errors[0].find('\n')), "level:1: bad thing");
  EXPECT_NE(errors[0].find("stack traceback:"), std::string::npos);
  EXPECT_NE(errors[0].find("in function 'outer'"), std::string::npos) << errors[0];

  // This fails while compiling, before any of the chunk runs, and is still logged with chunk name
  // and position.
  EXPECT_FALSE(state->DoString("this is not lua", "syntax"));
  EXPECT_TRUE(LoggedContaining(LogType::Error, "syntax:1:"));
}

TEST_F(LuaBindingTest, AScriptFunctionGivenToAHostCallbackIsCalledLater) {
  // The function stores its arguments in a global, because the test can read them only after the
  // host has made the call.
  ASSERT_TRUE(Run("Test.Counter.Later(function(ok, text) result = tostring(ok) .. ':' .. text end)"));
  state->Collect();  // the host's reference keeps the function alive
  ASSERT_TRUE(Counter::later);
  Counter::later(true, "done");
  EXPECT_EQ(Eval("result"), Variant("true:done"));

  // A failing callback is logged, and the host goes on.
  ASSERT_TRUE(Run("Test.Counter.Later(function() error('late failure') end)"));
  // The Lua error must not reach the C++ caller; the test carries on after this call and finds the
  // error in the log.
  Counter::later(false, "");
  EXPECT_TRUE(LoggedContaining(LogType::Error, "test:1: late failure"));

  // Once the state is gone, the callback does nothing.
  state.reset();
  Counter::later(true, "after");
  // later is a static and would otherwise carry this callback into the next test.
  Counter::later = nullptr;
}

TEST_F(LuaBindingTest, DestroyedSceneObjectsReadAsDestroyed) {
  auto* object = engine::GameObject::Create("enemy");
  auto* health = object->AddComponent<Health>();
  // The global held keeps the script's value around after the host object is destroyed, which the
  // second half relies on.
  ASSERT_TRUE(Run("function keep(h) held = h end"));
  ASSERT_TRUE(state->Call("keep", health));
  // The same component is passed once as the receiver and once as an argument, so both conversions
  // are covered before destruction and again after it.
  EXPECT_TRUE(Run("held:Damage(3); Test.Counter.Damage(held, 2)"));
  EXPECT_EQ(health->hp, 5);
  EXPECT_EQ(Eval("held.hp"), Variant(5.0));

  engine::GameObject::Destroy(object);
  // A frame runs between Destroy and the checks, so that the destruction has taken effect when the
  // script touches the object.
  Frame();
  struct Case {
    const char* chunk;
    const char* message;
  };
  const Case cases[] = {
      {"held:Damage(1)", "test:1: Test.Health.Damage: the Test.Health has been destroyed"},
      {"local x = held.hp", "test:1: Test.Health.hp: the Test.Health has been destroyed"},
      {"Test.Counter.Damage(held, 1)", "test:1: Test.Counter.Damage: argument 1: the Test.Health has been destroyed"},
  };
  for (auto& c : cases) ExpectOneError(c.chunk, c.message);
  // tostring still works on a destroyed object instead of raising, so scripts can print one.
  EXPECT_EQ(Eval("tostring(held)"), Variant("Test.Health (destroyed)"));
}

TEST_F(LuaBindingTest, ByteArraysAreSharedWithTheHost) {
  // Indices start at 0. The 65 at index 0 is overwritten when the host fills the array with 66,
  // and then index 2 becomes 67: 'A' first, then 'BBB', then 'BBC'. A copy handed to Fill would
  // have left the 'A'.
  ASSERT_TRUE(Run("bytes = Engine.ByteArray.New(3); bytes[0] = 65; Test.Counter.Fill(bytes, 66); bytes[2] = 67"));
  EXPECT_EQ(Eval("bytes:ToString()"), Variant("BBC"));
  // Both the # operator and Length give 3, so the sum is 6.
  EXPECT_EQ(Eval("#bytes + bytes.Length"), Variant(6.0));
  auto bytes = Eval("bytes");
  ASSERT_TRUE(bytes.isBytes());
  EXPECT_EQ(*bytes.AsBytes(), (engine::ByteArray{'B', 'B', 'C'}));
  // Valid indices are 0 to 2. The chunks try one past the end, one below the start and a fraction,
  // on reads as well as writes.
  for (const char* chunk : {"local x = bytes[3]", "bytes[-1] = 0", "bytes[0.5] = 0"}) {
    SCOPED_TRACE(chunk);
    log.clear();
    EXPECT_FALSE(Run(chunk));
    EXPECT_TRUE(LoggedContaining(LogType::Error, "out of range (length 3)"));
  }
  EXPECT_EQ(Eval("bytes:ToString()"), Variant("BBC")) << "a refused write changes nothing";
}

TEST_F(LuaBindingTest, ExactIntegersSurviveTheRoundTrip) {
  EXPECT_EQ(Eval("type(Test.Counter.Big())"), Variant("cdata"));
  // The value is 2^60 + 1, as << binds tighter than |. A double has 53 bits of precision and would
  // lose the final 1, so the number travels as 64-bit cdata.
  EXPECT_EQ(Eval("Test.Counter.Echo64(Test.Counter.Big())"), Variant(std::int64_t(1) << 60 | 1));
  // A small value needs no cdata and compares equal to an ordinary number.
  EXPECT_EQ(Eval("Test.Counter.Echo64(-5)"), Variant(-5.0));
}

TEST_F(LuaBindingTest, UnsignedIntegersAboveInt64ComeAsUint64Cdata) {
  struct Case {
    const char* made;
    const char* shown;
  } cases[] = {
      {"Test.Counter.U64(0x80000000, 1)", "9223372036854775809ULL"},
      {"Test.Counter.U64(0xFFFFFFFF, 0xFFFFFFFF)", "18446744073709551615ULL"},
      {"Test.Counter.U64(0x80000000, 0)", "9223372036854775808ULL"},
      {"Test.Counter.U64(0, 42)", "42"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.made);
    EXPECT_EQ(Eval("tostring(" + std::string(c.made) + ")"), Variant(c.shown));
    // The value goes to the host and back again; a detour through a double or a signed type would
    // show in the text.
    EXPECT_EQ(Eval("tostring(Test.Counter.EchoU64(" + std::string(c.made) + "))"), Variant(c.shown))
        << "and it comes back exactly";
  }
  EXPECT_EQ(Eval("Test.Counter.U64(0x80000000, 1) == 9223372036854775809ULL"), Variant(true));
}

}  // namespace
}  // namespace luatest
