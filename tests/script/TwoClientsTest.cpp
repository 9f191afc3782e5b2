// Two complete clients in one process, each started the way the player
// starts one, with its own engine, script host running the game's scripts,
// timers and settings, stepped alternately frame by frame on their manual
// clocks: each sees only its own.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "../engine/HttpTestServer.h"
#include "engine/core/ThreadPool.h"
#include "host/AppConst.h"
#include "script/ScriptHostFixture.h"
#include "script/UtilHttp.h"
#include "script/UtilInvoke.h"
#include "support/TempDir.h"
#include "support/TestClient.h"

namespace {

// The game both clients run: host timers and coroutine waits note their
// firing in `fired`, in order.
const char* kGame = R"(
game = {}
schedule = {}
fired = ""
function note(what) fired = fired .. what .. " " end
function schedule.InvokeCallBack(id, last) note("timer" .. id .. (last and "!" or "")) end
function game.Main(startType) started = startType end
answers = ""
function onPost(isError, text) answers = answers .. tostring(isError) .. "|" .. text end
)";

// One client and its own copy of the game.
struct Player : testing_support::TestClient {
  testing_support::TempDir dir;

  Player() {
    testing_support::PackScripts(dir, {{"game.lua", kGame}});
    In([&] { testing_support::StartPlayer(dir); });
  }
  std::string Eval(const std::string& expression) {
    return In([&] { return testing_support::EvalScript(expression); });
  }
  void Run(const std::string& chunk) {
    In([&] { ASSERT_TRUE(testing_support::ScriptHost()->DoString(chunk, "test")) << chunk; });
  }
};

class TwoClientsTest : public testing_support::ClientFixture {
 protected:
  Player a, b;

  void SetUp() override {
    // The bundles load on the file workers: each frame comes once they are
    // done with what they were given, however slow the machine.
    for (int frame = 0; frame < 100 && (a.Eval("started") != "game" || b.Eval("started") != "game"); ++frame) {
      ASSERT_TRUE(engine::ThreadPool::Shared().WaitIdle(std::chrono::seconds(30)));
      a.Frame();
      b.Frame();
    }
    ASSERT_EQ(a.Eval("started"), "game");
    ASSERT_EQ(b.Eval("started"), "game");
  }
};

TEST_F(TwoClientsTest, EachSeesOnlyItsOwnScriptsTimersClockAndSettings) {
  // The same timer id in both, with other intervals and clocks: a's 150 ms
  // of scaled time once, b's 125 ms of real time twice.
  a.Run("secret = 'a'; Holmfast.AppConst.UserId = 'alice'; Holmfast.Util.InvokeFunc(7, 150, true, 1)\n"
        "coroutine.start(function() coroutine.wait(0.2); note('waited') end)");
  b.Run("Holmfast.AppConst.UserId = 'bob'; Holmfast.Util.InvokeFunc(7, 125, false, 2)");
  const float startOfA = std::stof(a.Eval("Holmfast.GameTimer.time"));
  const float startOfB = std::stof(b.Eval("Holmfast.GameTimer.time"));

  std::string firedA, firedB;
  for (int frame = 1; frame <= 16; ++frame) {
    a.Frame(1.0 / 30);
    b.Frame(1.0 / 60);
    firedA += a.Eval("fired");
    firedB += b.Eval("fired");
    a.Run("fired = ''");
    b.Run("fired = ''");
    if (frame == 5) EXPECT_EQ(firedA, "timer7! ") << "a's timer, at 5/30 s, fires in a alone";
    if (frame == 5) EXPECT_EQ(firedB, "");
    if (frame == 8) EXPECT_EQ(firedB, "timer7 ") << "b's timer, at 8/60 s, fires in b alone";
  }
  EXPECT_EQ(firedA, "timer7! waited ");
  EXPECT_EQ(firedB, "timer7 timer7! ");

  EXPECT_NEAR(std::stof(a.Eval("Holmfast.GameTimer.time")) - startOfA, 16.0 / 30, 1e-3);
  EXPECT_NEAR(std::stof(b.Eval("Holmfast.GameTimer.time")) - startOfB, 16.0 / 60, 1e-3);
  EXPECT_EQ(a.Eval("secret"), "a");
  EXPECT_EQ(b.Eval("secret"), "nil") << "a value a's script sets is not in b's state";
  EXPECT_EQ(a.Eval("Holmfast.AppConst.UserId"), "alice");
  EXPECT_EQ(b.Eval("Holmfast.AppConst.UserId"), "bob");
  a.In([] { EXPECT_EQ(Holmfast::AppConst::Settings().UserId, "alice"); });
  b.In([] { EXPECT_TRUE(Holmfast::Util::Invokes().empty()); });
}

TEST_F(TwoClientsTest, AnHttpAnswerGoesToThePostingClientOnly) {
  testing_support::TestHttpServer server;
  server.routes().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.body, "text/plain");
  });
  server.Start();
  a.Run("Holmfast.Util.HttpPost('" + server.Url("/echo") + "', 'from=a', onPost)");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (a.In([] { return Holmfast::Util::HttpPostsWaiting(); }) < 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(a.In([] { return Holmfast::Util::HttpPostsWaiting(); }), 1u);
  EXPECT_EQ(b.In([] { return Holmfast::Util::HttpPostsWaiting(); }), 0u);
  b.Frame();
  a.Frame();
  EXPECT_EQ(a.Eval("answers"), "false|from=a");
  EXPECT_EQ(b.Eval("answers"), "");
}

}  // namespace

