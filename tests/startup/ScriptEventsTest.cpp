// The application's focus and quit events as a game's scripts hear them:
// through GameManager to the table "game", from the moment its scripts have
// run, whether or not its Main returned.
#include <gtest/gtest.h>

#include "script/ScriptHostFixture.h"

namespace {

class ScriptEventsTest : public testing_support::ScriptHostFixture,
                         public testing::WithParamInterface<const char*> {};

TEST_P(ScriptEventsTest, FocusAndQuitReachGameOnceItsScriptsRan) {
  Package({{"game.lua", std::string(R"(
game = {}
heard = ""
function game.OnApplicationFocus(focus) heard = heard .. (focus and "gain " or "loss ") end
function game.OnApplicationQuit() heard = heard .. "quit" end
function game.Main(kind)
  started = kind
  )") + GetParam() + "\nend\n"}});
  Start();
  // While the scripts load there is no "game" to tell, and nothing is logged.
  engine->SendApplicationFocus(true);
  ASSERT_TRUE(StartedWith("game"));
  EXPECT_EQ(Eval("heard"), "");
  engine->SendApplicationFocus(false);
  engine->SendApplicationFocus(true);
  engine->SendApplicationQuit();
  EXPECT_EQ(Eval("heard"), "loss gain quit");
  EXPECT_FALSE(Logged(engine::LogType::Error, "Lua function game.OnApplicationFocus not exists"));
}

INSTANTIATE_TEST_SUITE_P(Main, ScriptEventsTest, testing::Values("return", "error('the game failed to start')"),
                         [](const auto& info) { return info.index == 0 ? "Returns" : "Raises"; });

}  // namespace
