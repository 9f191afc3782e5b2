// How values look in the editor's variables: texts and types, a table's
// fields in key order, a host object's registered properties.
#include <gtest/gtest.h>

#include <memory>

#include "debugger/ValueView.h"
#include "lua/LuaState.h"
#include "startup/Bindings.h"
#include "support/EngineFixture.h"

namespace {
using debugger::Children;
using debugger::Describe;

// Evaluates Lua expressions in a real state and checks what Describe, Children and PushKey make of
// the results. Push leaves one value on top of the stack. Describe reads it there and leaves it in
// place, while ChildTexts turns its children into texts and then takes it off. The tests address
// values by their distance from the top, so whoever pushes a value has to see it popped before the
// next one.
class ValueViewTest : public testing_support::EngineFixture {
 protected:
  ValueViewTest() {
    Holmfast::RegisterHostClasses();
    state = std::make_unique<lua::State>();
    L = state->L();
  }
  // The value of an expression on the stack's top.
  void Push(const std::string& expression) {
    // Prefixed with return, the expression is a chunk that yields a value, and asking lua_pcall
    // for one result leaves exactly one, even for nil. A failed assertion here ends Push but not
    // the test that called it.
    const std::string chunk = "return " + expression;
    ASSERT_EQ(luaL_loadstring(L, chunk.c_str()), 0);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
  }
  // name = value text of each child of the value on top, in order; pops it.
  std::vector<std::string> ChildTexts() {
    std::vector<std::string> texts;
    for (const auto& child : Children(L, -1)) {
      // A child carries its value as a registry reference. Once the value is on the stack the
      // reference can be given up, because the stack keeps it alive for Describe; without the
      // unref the registry would hold it on.
      lua_rawgeti(L, LUA_REGISTRYINDEX, child.ref);
      luaL_unref(L, LUA_REGISTRYINDEX, child.ref);
      texts.push_back(child.name + "=" + Describe(L, -1).value);
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return texts;
  }

  std::unique_ptr<lua::State> state;
  lua_State* L = nullptr;
};

TEST_F(ValueViewTest, EachKindOfValueHasItsText) {
  const struct {
    const char* expression;
    const char* value;
    const char* type;
    bool expandable;
  } cases[] = {
      {"nil", "nil", "nil", false},
      {"true", "true", "boolean", false},
      {"42", "42", "number", false},
      {"0.1", "0.1", "number", false},
      {"'say \"hi\"\\n'", "\"say \\\"hi\\\"\\n\"", "string", false},
      {"{}", "table (0)", "table", false},
      {"{1, 2, x = 3}", "table (3)", "table", true},
      {"setmetatable({}, {__tostring = function() return 'a point' end})", "a point", "table", false},
      {"print", "function (host)", "function", false},
  };
  for (const auto& c : cases) {
    Push(c.expression);
    const auto text = Describe(L, -1);
    EXPECT_EQ(text.value, c.value) << c.expression;
    EXPECT_EQ(text.type, c.type) << c.expression;
    EXPECT_EQ(text.expandable, c.expandable) << c.expression;
    lua_pop(L, 1);
  }
  // luaL_loadstring names a chunk after its own text, so the function is shown with the first
  // source line, cut short, and with 2, the line its definition starts on.
  ASSERT_EQ(luaL_loadstring(L, "local t = {}\nfunction t.f() end\nreturn t.f"), 0);
  lua_pcall(L, 0, 1, 0);
  EXPECT_EQ(Describe(L, -1).value, "function [string \"local t = {}...\"]:2");
  lua_pop(L, 1);
}

TEST_F(ValueViewTest, ATablesFieldsComeNumbersFirstThenByName) {
  // Numeric keys are ordered by value, 1.5, 2, 10; ordered as text, [10] would come before [2].
  // The boolean key then sorts by its bracketed name, and the bracket precedes lower-case letters.
  Push("{ zeta = 1, [10] = 'ten', alpha = {}, [2] = true, [1.5] = 0, [false] = 'no' }");
  EXPECT_EQ(ChildTexts(), (std::vector<std::string>{"[1.5]=0", "[2]=true", "[10]=\"ten\"", "[false]=\"no\"",
                                                    "alpha=table (0)", "zeta=1"}));
}

TEST_F(ValueViewTest, AHostObjectShowsTheRegisteredPropertiesOfItsClassAndItsBases) {
  Push("(function() local go = Engine.GameObject.New('Sparkle'); go.layer = 5; return go end)()");
  const auto text = Describe(L, -1);
  EXPECT_TRUE(text.expandable);
  EXPECT_NE(text.type.find("GameObject"), std::string::npos) << text.type;
  const auto children = ChildTexts();
  auto has = [&](const std::string& entry) {
    return std::find(children.begin(), children.end(), entry) != children.end();
  };
  EXPECT_TRUE(has("name=\"Sparkle\""));
  EXPECT_TRUE(has("layer=5"));
  EXPECT_TRUE(has("activeSelf=true"));
  EXPECT_TRUE(std::is_sorted(children.begin(), children.end()));
}

TEST_F(ValueViewTest, ChildNamesGoBackToTheirKeys) {
  // A null key marks a name PushKey has to refuse: [x] is bracketed but holds neither a number nor
  // a boolean.
  const struct {
    const char* name;
    const char* key;  // as Lua shows it
  } cases[] = {{"[3]", "3"}, {"[1.5]", "1.5"}, {"[true]", "true"}, {"count", "count"}, {"[x]", nullptr}};
  for (const auto& c : cases) {
    // Restoring this height at the end evens out the stack whether or not a key was pushed.
    const int top = lua_gettop(L);
    const bool pushed = debugger::PushKey(L, c.name);
    EXPECT_EQ(pushed, c.key != nullptr) << c.name;
    if (pushed) {
      lua_getglobal(L, "tostring");
      // lua_call expects the function below its argument, so tostring is moved under the key.
      lua_insert(L, -2);
      lua_call(L, 1, 1);
      EXPECT_STREQ(lua_tostring(L, -1), c.key) << c.name;
    }
    lua_settop(L, top);
  }
}

}  // namespace
