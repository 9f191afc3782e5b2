// holmfast-player --watch-assets as a developer uses it: the game holds a
// texture loaded through the resource manager, its picture is redrawn wider,
// and the texture the game holds has the new size; a picture that is no
// image is reported and the game's texture stays.
#include <gtest/gtest.h>

#include "engine/render/Texture2D.h"
#include "support/BackgroundProgram.h"
#include "support/OffscreenFrame.h"
#include "support/RunProgram.h"
#include "support/SetupSkip.h"
#include "support/TempDir.h"

namespace {
using testing_support::TempDir;

// Every 15 frames the game says how wide the texture it holds is.
constexpr const char* kGame = R"(game = {}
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

// The picture is one pixel high with four bytes per pixel, all set to 90, so only the width tells
// two pictures apart. Width 2 needs 8 bytes and width 6 needs 24.
std::string Png(int width) {
  auto bytes = engine::Texture2D(width, 1, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * 4, 90))
                   .EncodeToPNG();
  return std::string(bytes.begin(), bytes.end());
}

class WatchAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    if (!testing_support::CanDrawOffscreen(error)) SKIP_UNLESS_CI() << "no EGL surfaceless context: " << error;
    dir_.Write("lua/game.lua", kGame);
    dir_.Write("assets/ui/art/badge.png", Png(2));
    dir_.Write("package/StreamingAssets/version.json", R"({"version":"1.0.0"})");
    // Scripts are bundled straight into the package, while the assets go to a folder of their own
    // and are copied in below. Both runs need the sources written above.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{HOLMFAST_PACK, "bundle", "lua", dir_ / "lua", dir_ / "package/StreamingAssets/lua"},
          std::vector<std::string>{HOLMFAST_PACK, "bundle", "assets", dir_ / "assets", dir_ / "bundles"}}) {
      auto packed = testing_support::RunProgram(args, dir_.path());
      ASSERT_EQ(packed.code, 0) << packed.err;
    }
    // Copies the contents of the bundles folder, not the folder itself, so they land beside
    // version.json and the lua folder.
    std::filesystem::copy(dir_ / "bundles", dir_ / "package/StreamingAssets",
                          std::filesystem::copy_options::recursive);
  }

  TempDir dir_;
  testing_support::BackgroundProgram player_;
};

TEST_F(WatchAssetsTest, ARedrawnPictureReachesTheTextureTheGameHoldsAndOneThatIsNoImageDoesNot) {
  player_.Start(testing_support::ThroughEmulator({HOLMFAST_PLAYER, "--package", dir_ / "package", "--data",
                                                  dir_ / "data", "--headless", "--seconds", "100",
                                                  "--watch-assets", dir_ / "assets"}),
                dir_ / "player.log");
  // The result is a place in the log, and each later wait starts from the last one. The game
  // repeats its line, so a search from the start could be satisfied by an old one.
  std::size_t at = player_.WaitFor("test: badge 2 wide");

  dir_.Write("assets/ui/art/badge.png", Png(6));
  at = player_.WaitFor("assets changed: packed 1 assets into 1 bundles; rewrote 2 files; swapped in: "
                       "ui/art.bundle3d (badge)",
                       at);
  at = player_.WaitFor("test: badge 6 wide", at);

  dir_.Write("assets/ui/art/badge.png", "not a picture");
  at = player_.WaitFor("asset reload skipped, the running assets stay: " + (dir_ / "assets/ui/art/badge.png"), at);
  // The width has to be reported again after the rejected picture, which shows that the game still
  // runs and still holds the texture of width 6.
  player_.WaitFor("test: badge 6 wide", at);
}

TEST(WatchAssetsCommandLine, OnlyTheDesktopPlatformsWatchAssets) {
  TempDir dir;
  // An empty folder serves as both the package and the watched tree: the run is expected to end
  // with the usage code 2 because of the platform alone.
  for (const char* platform : {"android", "iphone"}) {
    auto run = testing_support::RunProgram(
        {HOLMFAST_PLAYER, "--package", dir.path(), "--platform", platform, "--watch-assets", dir.path()}, dir.path());
    EXPECT_EQ(run.code, 2) << platform;
    EXPECT_NE(run.err.find("--watch-assets is for the desktop platforms"), std::string::npos) << run.err;
  }
}

}  // namespace
