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

class SessionTest : public testing_support::EngineFixture {
 protected:
  SessionTest() : server("127.0.0.1", 0), session(server, debugger::SourceMap("/src")) {
    state.SetLoader([](std::string_view name) -> std::optional<std::string> {
      if (name == "other") return std::string("local other = {}\nfunction other.f(x)\n  return x + 1\nend\nreturn other\n");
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
  auto client = Configure("1");
  EXPECT_NE(lua_gethook(state.L()), nullptr);
  client.reset();
  for (int i = 0; i < 100 && lua_gethook(state.L()); ++i) Serve();
  EXPECT_EQ(lua_gethook(state.L()), nullptr) << "the client went away";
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
