// A session in the test's own thread against a real state: breakpoints in
// code the JIT compiles, and no hook at all while no editor is attached.
#include <gtest/gtest.h>

#include <memory>

#include "DapTestClient.h"
#include "debugger/DapServer.h"
#include "debugger/Session.h"
#include "lua/LuaState.h"
#include "support/EngineFixture.h"

namespace {
using debugger_test::DapTestClient;
using nlohmann::json;

// A module keeping state in locals and handing out closures; a script run for its globals.
const char* const kWidgets = R"(local widgets = {}
local clicks = 0
function widgets.handler(tag)
  return function(x)
    clicks = clicks + 1
    return tag .. x .. clicks
  end
end
function widgets:count(x)
  local seen = x * 2
  return seen + clicks
end
return widgets
)";
const char* const kGame = R"(local widgets = require("widgets")
function tick(x)
  local y = x + 1
  return y
end
function wait(x)
  local got = coroutine.yield(x)
  got = tick(got) - 1
  return got + 1
end
)";

class SessionTest : public testing_support::EngineFixture {
 protected:
  SessionTest() : server("127.0.0.1", 0), session(server, debugger::SourceMap("/src")) {
    state.SetLoader([](std::string_view name) -> std::optional<std::string> {
      if (name == "other") return std::string("local other = {}\nfunction other.f(x)\n  return x + 1\nend\nreturn other\n");
      if (name == "widgets") return std::string(kWidgets);
      if (name == "game.lua") return std::string(kGame);
      return std::nullopt;
    });
    session.Attach(&state);
  }
  void Serve() { session.Poll(); }
  // A client attached, initialized and configured, with a breakpoint at
  // line 3 of "other.lua" stopping on the hits `hitCondition` says.
  std::unique_ptr<DapTestClient> Configure(const std::string& hitCondition) {
    auto client = std::make_unique<DapTestClient>(server.port());
    client->Send("initialize", {{"adapterID", "test"}});
    client->Send("attach");
    client->Send("setBreakpoints", {{"source", {{"path", "/src/other.lua"}}},
                                    {"breakpoints", {{{"line", 3}, {"hitCondition", hitCondition}}}}});
    client->Send("configurationDone");
    EXPECT_TRUE(client->WaitFor([](auto& m) { return DapTestClient::IsResponse(m, "configurationDone"); },
                                [&] { Serve(); }));
    return client;
  }

  lua::State state;
  debugger::DapServer server;
  debugger::Session session;
};

TEST_F(SessionTest, NoEditorNoHook) {
  EXPECT_EQ(lua_gethook(state.L()), nullptr);
  // A chunk whose text the loader does not have takes no probes: its breakpoints are the hook's.
  ASSERT_TRUE(state.DoString("function loose(x)\n  return x\nend\n", "@loose.lua"));
  auto client = Configure("1");
  client->Send("setBreakpoints", {{"source", {{"path", "/src/loose.lua"}}}, {"breakpoints", {{{"line", 2}}}}});
  ASSERT_TRUE(client->WaitFor([](auto& m) { return DapTestClient::IsResponse(m, "setBreakpoints"); },
                              [&] { Serve(); }));
  EXPECT_NE(lua_gethook(state.L()), nullptr);
  client.reset();
  for (int i = 0; i < 100 && lua_gethook(state.L()); ++i) Serve();
  EXPECT_EQ(lua_gethook(state.L()), nullptr) << "the client went away";
}

// Breakpoints that fire by probes in the code, with no hook, wherever the
// script's functions are held: what each stop shows, and what the
// breakpoints' conditions, hit counts and log messages do on that path.
class ProbeTest : public SessionTest {
 protected:
  ProbeTest() {
    EXPECT_TRUE(state.DoFile("game.lua"));
    // A closure held only by the host, as a widget's handler table is.
    lua_State* L = state.L();
    lua_getglobal(L, "require");
    lua_pushliteral(L, "widgets");
    lua_call(L, 1, 1);
    lua_getfield(L, -1, "handler");
    lua_pushliteral(L, "w");
    lua_call(L, 1, 1);
    lua_newtable(L);
    lua_insert(L, -2);
    lua_setfield(L, -2, "onClick");
    handlers = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pop(L, 1);  // the module
  }
  // Sets the breakpoints of a source and serves until they are placed.
  void Set(DapTestClient& client, const std::string& path, nlohmann::json breakpoints) {
    client.Send("setBreakpoints", {{"source", {{"path", path}}}, {"breakpoints", breakpoints}});
    ASSERT_TRUE(client.WaitFor([](auto& m) { return DapTestClient::IsResponse(m, "setBreakpoints"); },
                               [&] { Serve(); }));
    Serve();
  }
  // Runs `call` (Lua) with the editor answering each stop: it reads `watch`
  // in the stopped frame and continues. The values read, and the log's output.
  std::vector<std::string> Run(DapTestClient& client, const std::string& call, const std::string& watch,
                               std::string* output = nullptr) {
    std::vector<std::string> seen;
    session.whilePaused = [&] {
      for (auto& message : client.Read()) {
        if (message.value("event", "") == "stopped") {
          client.Send("stackTrace", {{"threadId", message["body"]["threadId"]}});
        } else if (DapTestClient::IsResponse(message, "stackTrace")) {
          const auto& top = message["body"]["stackFrames"][0];
          client.Send("evaluate", {{"expression", watch}, {"frameId", top["id"]}});
        } else if (DapTestClient::IsResponse(message, "evaluate")) {
          seen.push_back(message["body"]["result"].get<std::string>());
          client.Send("continue", {{"threadId", 1}});
        } else if (output && message.value("event", "") == "output") {
          *output += message["body"]["output"].get<std::string>();
        }
      }
      return true;
    };
    EXPECT_TRUE(state.DoString(call, "=call"));
    if (output)
      client.WaitFor([&](const nlohmann::json& m) {
        if (m.value("event", "") == "output") *output += m["body"]["output"].get<std::string>();
        return false;
      }, [&] { Serve(); }, 20);
    return seen;
  }
  std::vector<engine::Variant> results;
  int handlers = LUA_NOREF;
};

TEST_F(ProbeTest, ABreakpointStopsWhereverTheFunctionIsHeldWithNoHookSet) {
  struct Case {
    const char* path;
    std::vector<int> lines;
    const char* call;
    const char* watch;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {"/src/widgets.lua", {11}, "require('widgets'):count(4)", "seen", {"8"}},  // a module's method
      {"/src/game.lua", {4}, "tick(1)", "y", {"2"}},                             // a global script's function
      {"/src/widgets.lua", {6}, "__held.onClick(3)", "x * 10 + clicks", {"31"}}, // a closure only the host holds
      {"/src/other.lua", {3}, "require('other').f(6)", "x", {"6"}},              // a module loaded after them
      // A top-level line: placing the probes, which runs code under the file's name, does not stop there.
      {"/src/game.lua", {1, 3}, "tick(7)", "x", {"7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + ":" + std::to_string(c.lines[0]));
    auto client = Configure("");
    json lines = json::array();
    for (int line : c.lines) lines.push_back({{"line", line}});
    ASSERT_NO_FATAL_FAILURE(Set(*client, c.path, lines));
    EXPECT_EQ(lua_gethook(state.L()), nullptr) << "the breakpoint is a probe";
    // Seen by the call only, after the probes were placed.
    lua_rawgeti(state.L(), LUA_REGISTRYINDEX, handlers);
    lua_setglobal(state.L(), "__held");
    EXPECT_EQ(Run(*client, c.call, c.watch), c.seen);
    lua_pushnil(state.L());
    lua_setglobal(state.L(), "__held");
    client.reset();
    for (int i = 0; i < 10; ++i) Serve();
  }
}

TEST_F(ProbeTest, ConditionsHitCountsAndLogMessagesHoldOnProbesAndGoWithTheBreakpoint) {
  auto client = Configure("");
  const std::string loop = "for i = 1, 6 do tick(i) end";
  ASSERT_NO_FATAL_FAILURE(Set(*client, "/src/game.lua", {{{"line", 3}, {"condition", "x % 2 == 0"}}}));
  EXPECT_EQ(lua_gethook(state.L()), nullptr);
  EXPECT_EQ(Run(*client, loop, "x"), (std::vector<std::string>{"2", "4", "6"}));
  ASSERT_NO_FATAL_FAILURE(Set(*client, "/src/game.lua", {{{"line", 4}, {"hitCondition", "%3"}}}));
  EXPECT_EQ(Run(*client, loop, "y"), (std::vector<std::string>{"4", "7"}));
  ASSERT_NO_FATAL_FAILURE(Set(*client, "/src/game.lua", {{{"line", 3}, {"logMessage", "tick {x}"}}}));
  std::string output;
  EXPECT_TRUE(Run(*client, "tick(7) tick(8)", "x", &output).empty());
  EXPECT_EQ(output, "tick 7\ntick 8\n");
  ASSERT_NO_FATAL_FAILURE(Set(*client, "/src/game.lua", json::array()));
  EXPECT_TRUE(Run(*client, loop, "x").empty()) << "the breakpoint is gone";
  // And so are the probes: tick is its plain self again.
  ASSERT_TRUE(state.DoString("return debug.getupvalue(tick, 1)", "=check", &results));
  EXPECT_TRUE(results.empty() || results.at(0).isNil());
  EXPECT_EQ(lua_gethook(state.L()), nullptr);
}

TEST_F(ProbeTest, CodeTheProbesCannotReachIsLeftToTheHook) {
  auto client = Configure("");
  // A coroutine suspended inside a function of the file: its frame keeps the code it runs.
  ASSERT_TRUE(state.DoString("co = coroutine.create(wait) coroutine.resume(co, 1)", "=co"));
  ASSERT_NO_FATAL_FAILURE(Set(*client, "/src/game.lua", {{{"line", 9}}}));
  EXPECT_NE(lua_gethook(state.L()), nullptr);
  // (The hook sees the resumed function again at its first call's return.)
  EXPECT_EQ(Run(*client, "coroutine.resume(co, 41)", "got"), (std::vector<std::string>{"41"}));
  for (int i = 0; i < 5; ++i) Serve();
  EXPECT_EQ(lua_gethook(state.L()), nullptr) << "once it has returned, the file takes probes";
  // Code compiled anew from the file goes to the hook before it runs, and stops.
  ASSERT_NO_FATAL_FAILURE(Set(*client, "/src/game.lua", {{{"line", 3}}}));
  EXPECT_EQ(lua_gethook(state.L()), nullptr);
  EXPECT_EQ(Run(*client, "dofile('game.lua') tick(5)", "x"), (std::vector<std::string>{"5"}));
  for (int i = 0; i < 5; ++i) Serve();
  EXPECT_EQ(lua_gethook(state.L()), nullptr) << "and takes probes between frames";
  EXPECT_EQ(Run(*client, "tick(9)", "x"), (std::vector<std::string>{"9"}));
}


TEST_F(SessionTest, ABreakpointInAFunctionTheJitCompiledIntoAHotLoopStopsOnEveryHitItCounts) {
  // Compiled before the editor comes: the loop and the call it inlines.
  ASSERT_TRUE(state.DoString("other = require('other')\n"
                             "function hot(n) local t = 0 for i = 1, n do t = other.f(t) end return t end\n"
                             "hot(100000)\n",
                             "=hot"));
  auto client = Configure("%1000");
  int stops = 0;
  session.whilePaused = [&] {
    for (auto& message : client->Read())
      if (message.value("event", "") == "stopped") {
        ++stops;
        client->Send("continue", {{"threadId", 1}});
      }
    return true;
  };
  std::vector<engine::Variant> results;
  ASSERT_TRUE(state.DoString("return hot(5000)", "=hot", &results));
  EXPECT_EQ(results.at(0).AsNumber(), 5000);
  EXPECT_EQ(stops, 5);
}

}  // namespace
