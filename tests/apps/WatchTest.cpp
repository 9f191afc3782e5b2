// holmfast-player --watch as a developer uses it: the player runs, a script
// of the watched tree is edited, and the running game takes it in, its frame
// count going on; a script that does not compile is reported and the running
// scripts go on. And --watch-assets: the game holds a texture loaded through
// the resource manager, its picture is redrawn wider, and the texture the
// game holds has the new size; a picture that is no image changes nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/Texture2D.h"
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

// A package in a temporary folder and the player on it, in the background,
// its log in a file of the test.
class PlayerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    if (!testing_support::CanDrawOffscreen(error)) SKIP_UNLESS_CI() << "no EGL surfaceless context: " << error;
    dir_.Write("package/StreamingAssets/version.json", R"({"version":"1.0.0"})");
    Prepare();
  }
  // Writes the sources and packs the package from them.
  virtual void Prepare() = 0;
  void Pack(const std::string& what, const std::string& source, const std::string& out) {
    auto packed = testing_support::RunProgram({HOLMFAST_PACK, "bundle", what, dir_ / source, dir_ / out}, dir_.path());
    ASSERT_EQ(packed.code, 0) << packed.err;
  }
  void StartPlayer(const std::string& watchOption, const std::string& source) {
    player_.Start(testing_support::ThroughEmulator({HOLMFAST_PLAYER, "--package", dir_ / "package", "--data",
                                                    dir_ / "data", "--headless", "--seconds", "100", watchOption,
                                                    dir_ / source}),
                  dir_ / "player.log");
  }

  TempDir dir_;
  testing_support::BackgroundProgram player_;
};

class WatchTest : public PlayerFixture {
 protected:
  void Prepare() override {
    dir_.Write("src/game.lua", kGame);
    dir_.Write("src/common/marker.lua", Marker("one"));
    Pack("lua", "src", "package/StreamingAssets/lua");
  }
  void StartPlayer() { PlayerFixture::StartPlayer("--watch", "src"); }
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

// Every 15 frames the game says how wide the texture it holds is.
constexpr const char* kTextureGame = R"(game = {}
function game.OnApplicationQuit() end
function game.Main()
  local res = Holmfast.LuaHelper.GetResManager()
  res:initialize(function()
    res:LoadRes("ui/art", "badge", false, function(_name, texture)
      local frames = 0
      UpdateBeat:Add(function()
        frames = frames + 1
        if frames % 15 == 0 then print("test: badge " .. texture.width .. " wide") end
      end)
    end)
  end)
end
)";

std::string Png(int width) {
  auto bytes = engine::Texture2D(width, 1, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * 4, 90))
                   .EncodeToPNG();
  return std::string(bytes.begin(), bytes.end());
}

class WatchAssetsTest : public PlayerFixture {
 protected:
  void Prepare() override {
    dir_.Write("lua/game.lua", kTextureGame);
    dir_.Write("assets/ui/art/badge.png", Png(2));
    Pack("lua", "lua", "package/StreamingAssets/lua");
    Pack("assets", "assets", "bundles");
    std::filesystem::copy(dir_ / "bundles", dir_ / "package/StreamingAssets", std::filesystem::copy_options::recursive);
  }
};

TEST_F(WatchAssetsTest, ARedrawnPictureReachesTheTextureTheGameHoldsAndOneThatIsNoImageDoesNot) {
  StartPlayer("--watch-assets", "assets");
  std::size_t at = player_.WaitFor("test: badge 2 wide");

  dir_.Write("assets/ui/art/badge.png", Png(6));
  at = player_.WaitFor("assets changed: packed 1 assets into 1 bundles; rewrote 2 files; swapped in: "
                       "ui/art.bundle3d (badge)",
                       at);
  at = player_.WaitFor("test: badge 6 wide", at);

  dir_.Write("assets/ui/art/badge.png", "not a picture");
  at = player_.WaitFor("asset reload skipped, the running assets stay: " + (dir_ / "assets/ui/art/badge.png"), at);
  player_.WaitFor("test: badge 6 wide", at);
}

TEST(WatchCommandLine, OnlyTheDesktopPlatformsWatch) {
  TempDir dir;
  for (const std::string option : {"--watch", "--watch-assets"})
    for (const char* platform : {"android", "iphone"}) {
      auto run = testing_support::RunProgram(
          {HOLMFAST_PLAYER, "--package", dir.path(), "--platform", platform, option, dir.path()}, dir.path());
      EXPECT_EQ(run.code, 2) << option << " " << platform;
      EXPECT_NE(run.err.find(option + " is for the desktop platforms"), std::string::npos) << run.err;
    }
  auto missing = testing_support::RunProgram(
      {HOLMFAST_PLAYER, "--package", dir.path(), "--watch", dir / "no-such-folder"}, dir.path());
  EXPECT_EQ(missing.code, 2);
}

}  // namespace
