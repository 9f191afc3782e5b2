// The debug console is in a client exactly when it was built with it
// (HOLMFAST_DEBUG_CONSOLE): its class for scripts and, then, its component
// on the host object; the frame-rate meter scripts read is there either way.
#include <gtest/gtest.h>

#include "script/ScriptHostFixture.h"

namespace {

using ConsoleBuildTest = testing_support::ScriptHostFixture;

TEST_F(ConsoleBuildTest, ScriptsFindTheConsoleOnlyInAClientBuiltWithIt) {
  Package({{"game.lua", "game = {} function game.Main(kind) started = kind end"}});
  Start();
  ASSERT_TRUE(StartedWith("game"));
#ifdef HOLMFAST_DEBUG_CONSOLE
  constexpr bool kBuiltIn = true;
#else
  constexpr bool kBuiltIn = false;
#endif
  EXPECT_EQ(Eval("Holmfast.ProfilerLog ~= nil"), kBuiltIn ? "true" : "false");
  if (kBuiltIn) {
    EXPECT_EQ(Eval("type(Engine.GameObject.Find('GameManager'):GetComponent('Holmfast.ProfilerLog'))"), "userdata");
  }
  EXPECT_EQ(Eval("type(Holmfast.DrawFps)"), "table");
}

}  // namespace
