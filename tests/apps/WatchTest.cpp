// holmfast-player --watch as a developer uses it: the player runs, a script
// of the watched tree is edited, and the running game takes it in, its frame
// count going on; a script that does not compile is reported and the running
// scripts go on.
#include <gtest/gtest.h>

#include "support/BackgroundProgram.h"
#include "support/OffscreenFrame.h"
#include "support/RunProgram.h"
#include "support/SetupSkip.h"
#include "support/TempDir.h"

namespace {
using testing_support::TempDir;

// Every 15 frames the game says which marker it runs with.
constexpr const char* kGame = R"(game = {}
local frames = 0
function game.OnApplicationQuit() end
function game.Main(kind)
  local marker = require("common/marker")
  print("test: main " .. kind .. " " .. marker.text)
  UpdateBeat:Add(function()
    frames = frames + 1
    if frames % 15 == 0 then print("test: tick " .. marker.text .. " " .. frames) end
  end)
end
)";

std::string Marker(const std::string& text) { return "return { text = \"" + text + "\" }\n"; }

class WatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    if (!testing_support::CanDrawOffscreen(error)) SKIP_UNLESS_CI() << "no EGL surfaceless context: " << error;
    dir_.Write("src/game.lua", kGame);
    dir_.Write("src/common/marker.lua", Marker("one"));
    dir_.Write("package/StreamingAssets/version.json", R"({"version":"1.0.0"})");
    auto packed = testing_support::RunProgram(
        {HOLMFAST_PACK, "bundle", "lua", dir_ / "src", dir_ / "package/StreamingAssets/lua"}, dir_.path());
    ASSERT_EQ(packed.code, 0) << packed.err;
  }

  // The player, in the background, its log in a file of the test.
  void StartPlayer() {
    player_.Start(testing_support::ThroughEmulator({HOLMFAST_PLAYER, "--package", dir_ / "package", "--data",
                                                    dir_ / "data", "--headless", "--seconds", "100", "--watch",
                                                    dir_ / "src"}),
                  dir_ / "player.log");
  }

  TempDir dir_;
  testing_support::BackgroundProgram player_;
};

TEST_F(WatchTest, AChangedScriptReloadsAndOneThatDoesNotCompileLeavesTheRunningScripts) {
  StartPlayer();
  std::size_t at = player_.WaitFor("test: tick one");

  dir_.Write("src/common/marker.lua", Marker("two"));
  at = player_.WaitFor("scripts changed: packed 2 scripts into 2 bundles; swapping in the changed ones", at);
  at = player_.WaitFor("scripts swapped in: common/marker", at);
  at = player_.WaitFor("test: tick two", at);

  dir_.Write("src/common/marker.lua", "return { text = \"three\"\n");
  at = player_.WaitFor("script reload skipped, the running scripts stay: common/marker.lua:2:", at);
  // The scripts that ran go on, frame after frame, and no restart came.
  const std::size_t afterError = player_.WaitFor("test: tick two", player_.WaitFor("test: tick two", at));
  EXPECT_EQ(player_.Log().substr(at, afterError - at).find("ReStart"), std::string::npos);

  dir_.Write("src/common/marker.lua", Marker("four"));
  at = player_.WaitFor("test: tick four", afterError);
  EXPECT_EQ(player_.Log().find("ReStart"), std::string::npos) << "the game was never restarted";
}

TEST(WatchCommandLine, OnlyTheDesktopPlatformsWatch) {
  TempDir dir;
  for (const char* platform : {"android", "iphone"}) {
    auto run = testing_support::RunProgram(
        {HOLMFAST_PLAYER, "--package", dir.path(), "--platform", platform, "--watch", dir.path()}, dir.path());
    EXPECT_EQ(run.code, 2) << platform;
    EXPECT_NE(run.err.find("--watch is for the desktop platforms"), std::string::npos) << run.err;
  }
  auto missing = testing_support::RunProgram(
      {HOLMFAST_PLAYER, "--package", dir.path(), "--watch", dir / "no-such-folder"}, dir.path());
  EXPECT_EQ(missing.code, 2);
}

}  // namespace
