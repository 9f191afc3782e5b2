// The state as the script manager uses it: libraries, loader, function
// lookup and references, calls from the host.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "LuaFixture.h"
#include "lua/LuaFunction.h"
#include "support/TempDir.h"

using engine::LogType;
using engine::Variant;

namespace luatest {
namespace {

// The host side of lua::State is tested here: it opens libraries, loads scripts, finds functions
// by path and calls them. Functions reach the host as shared references from GetFunction or from a
// script's argument, or are called straight by path with CallFunction and Call. Failures come back
// as false, null, nullopt or an empty result list, and the reason goes to the engine log, so the
// tests check both. Several tests also look at the raw Lua stack or registry, to show that calls
// leave nothing behind and that dropped references are freed.
class LuaStateTest : public LuaFixture {};

TEST_F(LuaStateTest, NativeLibrariesAreOpen) {
  struct Case {
    const char* expression;
    Variant expected;
  };
  // cjson.safe returns nil and a message instead of raising, so select(2, ...) picks the message.
  // The lpeg case also needs the global lpeg, which its pattern is built from.
  const Case cases[] = {
      {"require('cjson').encode({1, 2})", Variant("[1,2]")},
      {"select(2, require('cjson.safe').decode('{'))", Variant("Expected object key string but found T_END at character 2")},
      {"require('lpeg').match(lpeg.C(lpeg.P('a') ^ 1), 'aab')", Variant("aa")},
      {"bit.band(6, 3)", Variant(2.0)},
      {"type(require('socket.core').gettime)", Variant("function")},
      {"type(require('pb'))", Variant("table")},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(Eval(c.expression), c.expected);
  }
  // The streamed front() is evaluated only when the check fails, and then there is at least one
  // message.
  EXPECT_TRUE(Messages(LogType::Error).empty()) << Messages(LogType::Error).front();
}

TEST_F(LuaStateTest, MissingFunctionsAreLoggedByPath) {
  ASSERT_TRUE(Run("game = { value = 1 }"));
  // The paths break at different points: the last name is missing, the first table is missing, a
  // number stands where a table is needed, and the value found is a table, not a function.
  for (const char* path : {"game.Main", "nothing.Main", "game.value.x", "game"}) {
    SCOPED_TRACE(path);
    log.clear();
    EXPECT_EQ(state->GetFunction(path), nullptr);
    EXPECT_EQ(Messages(LogType::Error), std::vector<std::string>{std::string("Lua function ") + path + " not exists"});
  }
  log.clear();
  EXPECT_TRUE(state->CallFunction("game.Main", {}).empty());
  EXPECT_TRUE(Logged(LogType::Error, "Lua function game.Main not exists"));
  EXPECT_EQ(state->GetFunction("game.Main", false), nullptr);
}

TEST_F(LuaStateTest, HostCallsScriptsWithTypedArgumentsOrValues) {
  ASSERT_TRUE(Run("game = {}\n"
                  "function game.Main(kind, a, b) started = kind .. a .. b; return a + b, kind end"));
  auto main = state->GetFunction("game.Main");
  ASSERT_TRUE(main);
  // Call reports only whether the function ran without an error; its results are dropped.
  EXPECT_TRUE(main->Call("game", 0, 0));
  EXPECT_EQ(Eval("started"), Variant("game00"));
  // Invoke converts the first result, 2 + 3 = 5, and ignores the second, kind.
  EXPECT_EQ(main->Invoke<int>("x", 2, 3), 5);
  const Variant args[] = {Variant("y"), Variant(1), Variant(4.5)};
  // CallFunction returns every result in order: 1 + 4.5 = 5.5, then 'y'.
  EXPECT_EQ(state->CallFunction("game.Main", args), (std::vector<Variant>{Variant(5.5), Variant("y")}));
  EXPECT_TRUE(state->Call("game.Main", std::string("z"), 1, 1));
  EXPECT_EQ(Eval("started"), Variant("z11"));
}

TEST_F(LuaStateTest, AnErrorInACalledFunctionIsLoggedAndReported) {
  ASSERT_TRUE(Run("function fails(x) error('failed with ' .. x) end"));
  auto f = state->GetFunction("fails");
  EXPECT_FALSE(f->Call(7));
  // An error gives nullopt, so it cannot be mistaken for a result of 0.
  EXPECT_EQ(f->Invoke<int>(8), std::nullopt);
  auto errors = Messages(LogType::Error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].substr(0, errors[0].find('\n')), "test:1: failed with 7");
  EXPECT_NE(errors[0].find("stack traceback:"), std::string::npos);
  EXPECT_EQ(lua_gettop(state->L()), 0) << "failed calls leave the stack as they found it";
}

// Calls by path keep only the path's names: whatever a script does to the
// tables along the path between two calls, the next call sees it, and a
// missing function or an error inside reports as on the first call.
TEST_F(LuaStateTest, CallsByPathSeeWhatTheScriptsChanged) {
  ASSERT_TRUE(Run("game = {}\nfunction game.Add(a, b) return a + b end\n"
                  "base = {}\nfunction base.Inherited(a) return a * 10 end"));
  const Variant args[] = {Variant(1), Variant(2)};
  struct Case {
    const char* change;  // run before the call of game.<func>
    const char* func;
    std::vector<Variant> results;
    const char* error;  // the first line logged, or nothing
  };
  // The cases share one state and run in this order, each change building on those before it. With
  // arguments 1 and 2, Add gives 3, then -1, then 2 as its body changes, and Inherited gives 1 *
  // 10 through the metatable. Once game is nil, the metatable on _G answers in its place. The last
  // case takes that metatable off again, or the lookup error would hide the one from Add.
  const Case cases[] = {
      {"", "Add", {Variant(3)}, nullptr},
      {"function game.Add(a, b) return a - b end", "Add", {Variant(-1)}, nullptr},
      {"game = { Add = function(a, b) return a * b end }", "Add", {Variant(2)}, nullptr},
      {"game.Add = nil", "Add", {}, "Lua function game.Add not exists"},
      {"game.Add = 5", "Add", {}, "Lua function game.Add not exists"},
      {"setmetatable(game, { __index = base })", "Inherited", {Variant(10)}, nullptr},
      {"game = nil", "Add", {}, "Lua function game.Add not exists"},
      {"setmetatable(_G, { __index = function(_, k) return { Add = function() return k end } end })", "Add",
       {Variant("game")}, nullptr},
      {"setmetatable(_G, { __index = function(_, k) error('no global ' .. k) end })", "Add", {},
       "test:1: no global game"},
      {"setmetatable(_G, nil) game = { Add = function(a) error('failed with ' .. a) end }", "Add", {},
       "test:1: failed with 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    ASSERT_TRUE(Run(c.change));
    // Each case is called twice, with module and function apart and with the whole path as the
    // function name. Both must give the same results and the same error text.
    for (const auto& [module, func] : {std::pair<std::string, std::string>{"game", c.func}, {"", std::string("game.") + c.func}}) {
      log.clear();
      EXPECT_EQ(state->CallFunction(module, func, args), c.results) << module << " " << func;
      const auto errors = Messages(LogType::Error);
      if (c.error) {
        // The count is asserted first because errors[0] is read next.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].substr(0, errors[0].find('\n')), c.error);
      } else {
        EXPECT_TRUE(errors.empty()) << errors.front();
      }
      // Checked after good and failed calls alike: a value left behind on each call would slowly
      // fill the stack.
      EXPECT_EQ(lua_gettop(state->L()), 0);
    }
  }
}

// The names of a path are known by where the caller's text lies and then
// checked: other text in the same place names another function.
TEST_F(LuaStateTest, CallsByPathFromTheSameBufferFollowItsText) {
  ASSERT_TRUE(Run("mod = {}\nfunction mod.Aa() return 'a' end\nfunction mod.Bb() return 'b' end"));
  std::string module = "mod", func = "Aa";
  EXPECT_EQ(state->CallFunction(module, func, {}), std::vector<Variant>{Variant("a")});
  // The characters change in place, so address and length stay the same and only the text tells
  // 'Bb' from 'Aa'. A lookup that trusted the address alone would call mod.Aa again.
  func[0] = 'B';
  func[1] = 'b';
  EXPECT_EQ(state->CallFunction(module, func, {}), std::vector<Variant>{Variant("b")});
  // The module name gets the same treatment, with another name of equal length. The error has to
  // show the new text, not the remembered one.
  module = "nom";
  log.clear();
  EXPECT_TRUE(state->CallFunction(module, func, {}).empty());
  EXPECT_TRUE(Logged(LogType::Error, "Lua function nom.Bb not exists"));
}

TEST_F(LuaStateTest, OneFunctionIsOneReferenceWhileItIsHeld) {
  // Keep hands f to the host, which holds it in Counter::kept for the comparisons below.
  ASSERT_TRUE(Run("function f() return 1 end\n"
                  "function g() return 2 end\n"
                  "Test.Counter.Keep(f)"));
  auto f = state->GetFunction("f");
  EXPECT_EQ(f, state->GetFunction("f"));
  EXPECT_EQ(f, Counter::kept) << "a function passed to the host is the same reference";
  EXPECT_NE(f, state->GetFunction("g"));

  // Handing the reference back to the script gives the function itself.
  ASSERT_TRUE(Run("function same(x) return x == f end"));
  // The script compares by identity, so true means it got f itself and not a wrapper around it.
  EXPECT_EQ(state->GetFunction("same")->Invoke<bool>(Counter::kept), true);

  // Release ends the reference for all its holders at once, although f still points at the object;
  // calling it then fails instead of running anything.
  f->Release();
  EXPECT_FALSE(f->IsAlive());
  EXPECT_FALSE(f->Call());
  auto again = state->GetFunction("f");
  EXPECT_NE(again, f) << "a released reference is not handed out again";
  EXPECT_TRUE(again->Call());
  // The static outlives the test, so it is cleared before the state goes.
  Counter::kept = nullptr;
}

TEST_F(LuaStateTest, ReferencesDroppedOnOtherThreadsAreReleasedByTheMainThread) {
  ASSERT_TRUE(Run("function f() end"));
  auto f = state->GetFunction("f");
  // The slot number is copied out now, because the registry is inspected after the reference
  // object is gone.
  int ref = f->reference();
  // Moving f into the lambda makes the other thread drop the last reference, and join makes sure
  // that has happened before the registry is read.
  std::thread([f = std::move(f)]() mutable { f.reset(); }).join();
  lua_rawgeti(state->L(), LUA_REGISTRYINDEX, ref);
  EXPECT_TRUE(lua_isfunction(state->L(), -1)) << "not touched by the other thread";
  lua_pop(state->L(), 1);
  // The slot is freed here, on the thread that owns the state; a Lua state must not be used from
  // two threads at once.
  state->Collect();
  lua_rawgeti(state->L(), LUA_REGISTRYINDEX, ref);
  EXPECT_FALSE(lua_isfunction(state->L(), -1));
  lua_pop(state->L(), 1);
}

TEST_F(LuaStateTest, RequireAndDoFileReadThroughTheLoader) {
  // The keys differ in form because DoFile asks for the name as given, while require turns dots
  // into slashes and adds no extension.
  std::map<std::string, std::string> files = {
      {"game.lua", "game = { panel = require('ui.login.panel') }"},
      {"ui/login/panel", "loads = (loads or 0) + 1; return { name = 'panel' }"},
      {"broken", "return {"},
  };
  std::vector<std::string> asked;
  state->SetLoader([&](std::string_view name) -> std::optional<std::string> {
    asked.emplace_back(name);
    auto it = files.find(std::string(name));
    if (it == files.end()) return std::nullopt;
    return it->second;
  });
  ASSERT_TRUE(state->DoFile("game.lua"));
  EXPECT_EQ(Eval("game.panel.name"), Variant("panel"));
  // 'and loads' yields the counter when the tables are the same. It is 1, so the second require
  // returned the cached module without running the script again.
  EXPECT_EQ(Eval("require('ui.login.panel') == game.panel and loads"), Variant(1.0));
  // Two requests for two files: the repeated require did not go back to the loader.
  EXPECT_EQ(asked, (std::vector<std::string>{"game.lua", "ui/login/panel"}));

  EXPECT_FALSE(Run("require('ui.missing')"));
  EXPECT_TRUE(LoggedContaining(LogType::Error, "no file 'ui/missing' in the script loader"));
  // The loader finds this file but it does not compile, which is reported differently from a file
  // that is missing.
  EXPECT_FALSE(Run("require('broken')"));
  EXPECT_TRUE(LoggedContaining(LogType::Error, "error loading module 'broken'"));
  EXPECT_FALSE(state->DoFile("absent.lua"));
  EXPECT_TRUE(LoggedContaining(LogType::Error, "cannot open absent.lua"));
  // dofile reads through the same loader but does not use require's cache, so the script runs
  // again.
  EXPECT_EQ(Eval("dofile('ui/login/panel').name"), Variant("panel"));
}

TEST_F(LuaStateTest, WithoutALoaderFilesComeFromTheSearchPaths) {
  testing_support::TempDir dir;
  // With 'lua' as the search path, the module name tools.util leads to tools/util.lua below it.
  dir.Write("lua/tools/util.lua", "return { answer = 42 }");
  state->AddSearchPath(dir / "lua");
  EXPECT_EQ(Eval("require('tools.util').answer"), Variant(42.0));
}

TEST_F(LuaStateTest, PrintGoesToTheEngineLog) {
  ASSERT_TRUE(Run("print('a', 1, nil, true)"));
  // print's arguments are joined by tabs into one log message, and nil and true appear as text.
  EXPECT_TRUE(Logged(LogType::Info, "a\t1\tnil\ttrue"));
}

}  // namespace
}  // namespace luatest
