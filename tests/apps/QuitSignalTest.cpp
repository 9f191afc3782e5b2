// SIGINT (Ctrl-C in the player's terminal) and SIGTERM end the player as its
// window's close does: the scripts hear the quit, the input recording holds
// every frame that ran, and the exit code is 0.
#include <gtest/gtest.h>
#include <signal.h>

#include "support/BackgroundProgram.h"
#include "support/OffscreenFrame.h"
#include "support/RunProgram.h"
#include "support/SetupSkip.h"
#include "support/TempDir.h"

namespace {

// Main returns without quitting, so the player runs on until the signal. The full stop after the
// frame number marks where the test cuts it off.
constexpr const char* kGame = R"(game = {}
function game.Main(kind) print("test: main " .. kind) end
function game.OnApplicationQuit() print("test: quit in frame " .. Engine.Time.frameCount .. ".") end
)";

// The parameter is the signal's number. player_ is declared after dir_ and so is destroyed before
// the folder it writes into.
class QuitSignalTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    std::string error;
    if (!testing_support::CanDrawOffscreen(error)) SKIP_UNLESS_CI() << "no EGL surfaceless context: " << error;
    dir_.Write("src/game.lua", kGame);
    dir_.Write("package/StreamingAssets/version.json", R"({"version":"1.0.0"})");
    auto packed = testing_support::RunProgram(
        {HOLMFAST_PACK, "bundle", "lua", dir_ / "src", dir_ / "package/StreamingAssets/lua"}, dir_.path());
    ASSERT_EQ(packed.code, 0) << packed.err;
  }

  testing_support::TempDir dir_;
  testing_support::BackgroundProgram player_;
};

TEST_P(QuitSignalTest, EndsThePlayerAsTheWindowsCloseDoes) {
  // No --frames or --seconds is given, so the signal is what ends this run.
  player_.Start(testing_support::ThroughEmulator({HOLMFAST_PLAYER, "--package", dir_ / "package", "--data",
                                                  dir_ / "data", "--headless", "--record", dir_ / "run.rec"}),
                dir_ / "player.log");
  // A signal sent before Main has run could find no script to hear the quit.
  const std::size_t started = player_.WaitFor("test: main game");
  player_.Signal(GetParam());
  EXPECT_EQ(player_.WaitForExit(), 0) << player_.Log();

  const std::string log = player_.Log();
  const std::string said = "test: quit in frame ";
  const std::size_t at = log.find(said, started);
  ASSERT_NE(at, std::string::npos) << "the scripts heard no quit:\n" << log;
  // From "test: quit in frame 42." this takes "42", the text between the phrase and the next full
  // stop.
  const std::string lastFrame = log.substr(at + said.size(), log.find('.', at) - at - said.size());
  // The recording was written out to its last frame.
  const std::string recording = dir_.Read("run.rec");
  // With the newline in front, frame 42 is not mistaken for 142.
  EXPECT_NE(recording.find("\n" + lastFrame + " time "), std::string::npos) << lastFrame << " in\n" << recording;
  EXPECT_TRUE(recording.ends_with("\n"));
}

// The names become part of the tests' names, where GoogleTest wants letters and digits.
INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalTest, testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "Interrupt" : "Terminate"; });

}  // namespace
