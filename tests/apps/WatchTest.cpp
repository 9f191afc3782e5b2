// holmfast-player --watch as a developer uses it: the player runs, a script
// of the watched tree is edited, and the game restarts with it; a script that
// does not compile is reported and the running scripts go on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/OffscreenFrame.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/SetupSkip.h"

extern char** environ;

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

  void TearDown() override {
    if (player_ > 0) {
      kill(player_, SIGTERM);
      waitpid(player_, nullptr, 0);
    }
  }

  // The player, in the background, its log in a file of the test.
  void StartPlayer() {
    const std::string log = dir_ / "player.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> words = testing_support::ThroughEmulator(
        {HOLMFAST_PLAYER, "--package", dir_ / "package", "--data", dir_ / "data", "--headless", "--seconds", "100",
         "--watch", dir_ / "src"});
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&player_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
  }

  std::string Log() {
    std::ifstream in(dir_ / "player.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Waits, with a generous bound, until the log holds `text` after `from`;
  // returns where it ends.
  std::size_t WaitFor(const std::string& text, std::size_t from = 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string log = Log();
      if (auto at = log.find(text, from); at != std::string::npos) return at + text.size();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "no \"" << text << "\" in the player's log:\n" << Log();
    return std::string::npos;
  }

  TempDir dir_;
  pid_t player_ = -1;
};

TEST_F(WatchTest, AChangedScriptReloadsAndOneThatDoesNotCompileLeavesTheRunningScripts) {
  StartPlayer();
  std::size_t at = WaitFor("test: tick one");

  dir_.Write("src/common/marker.lua", Marker("two"));
  at = WaitFor("scripts changed: packed 2 scripts into 2 bundles; restarting the scripts", at);
  at = WaitFor("test: main ReStart two", at);
  at = WaitFor("test: tick two", at);

  dir_.Write("src/common/marker.lua", "return { text = \"three\"\n");
  at = WaitFor("script reload skipped, the running scripts stay: common/marker.lua:2:", at);
  // The scripts that ran go on, frame after frame, and no restart came.
  const std::size_t afterError = WaitFor("test: tick two", WaitFor("test: tick two", at));
  EXPECT_EQ(Log().substr(at, afterError - at).find("ReStart"), std::string::npos);

  dir_.Write("src/common/marker.lua", Marker("four"));
  at = WaitFor("test: main ReStart four", afterError);
  WaitFor("test: tick four", at);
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
