// holmfast-player run as a user runs it, off-screen: the screenshot of its
// last frame, its input recording and a replay of it, a malformed recording.
// Without EGL the player cannot draw, and these tests skip and say why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/io/Files.h"
#include "engine/render/Texture2D.h"
#include "support/OffscreenFrame.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/SetupSkip.h"

namespace {

using testing_support::ProgramOutcome;

// Each test runs the real player as a separate process and judges it by its exit code, its output
// and the files it leaves in dir.
class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // --headless still draws, only off-screen, so the player needs a GL context even here.
    if (!testing_support::CanDrawOffscreen(error)) SKIP_UNLESS_CI() << "no EGL surfaceless context: " << error;
    // The placeholder makes the package folder exist while it holds no scripts, so the player runs
    // its frames without a game.
    dir.Write("package/StreamingAssets/.keep", "");
  }

  // The player on the empty package, headless, with `more` options.
  ProgramOutcome Play(std::vector<std::string> more, const std::string& logLevel = "error") {
    // The default level "error" keeps ordinary log lines out of run.err, which the tests print
    // when a run fails.
    std::vector<std::string> words{HOLMFAST_PLAYER, "--package", dir / "package", "--data", dir / "data",
                                   "--headless",    "--log-level", logLevel};
    words.insert(words.end(), more.begin(), more.end());
    return testing_support::RunProgram(words, dir.path());
  }

  testing_support::TempDir dir;
};

TEST_F(PlayerTest, AScreenshotIsTheLastFrameAtTheGivenSize) {
  const std::string shot = dir / "shot.png";
  auto run = Play({"--frames", "3", "--size", "96x54", "--screenshot", shot});
  ASSERT_EQ(run.code, 0) << run.err;
  // The whole of stdout is compared, so the path must be the only thing printed there.
  EXPECT_EQ(run.out, "screenshot: " + shot + "\n");
  auto bytes = engine::files::ReadBytes(shot);
  ASSERT_TRUE(bytes);
  std::string error;
  auto image = engine::Texture2D::Decode(*bytes, error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->width(), 96);
  EXPECT_EQ(image->height(), 54);
  // The first scene has no camera: the screen is the default background.
  const auto& pixels = image->GetRawTextureData();
  // Four bytes a pixel make 96 * 54 * 4 = 20736 bytes, so the offsets are 0 and 20732, the first
  // and the last pixel. They are compared as ints so that a failure prints numbers and not
  // characters.
  for (std::size_t at : {std::size_t{0}, pixels.size() - 4})
    EXPECT_EQ((std::vector<int>{pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]}),
              (std::vector<int>{0, 0, 0, 255}));
}

TEST_F(PlayerTest, TheLogLevelChoosesTheLinesPrinted) {
  struct Case {
    std::string level;
    std::vector<std::string> shown, hidden;
  };
  // The desktop player's lines about phones and its leave-taking at exit are
  // host detail: a game that says nothing leaves the terminal empty.
  for (const Case& c : std::vector<Case>{
           {"debug", {"[debug] android 64bit=", "[debug] ~ResourceManager was destroy!"}, {}},
           {"info", {}, {"[debug]", "[info]"}},
           {"warn", {}, {"[debug]", "[info]"}},
           {"error", {}, {"[debug]", "[info]", "[warning]"}},
       }) {
    // The run has to reach its ordinary end, since one of the lines expected at "debug" is written
    // only as the player shuts down.
    auto run = Play({"--frames", "2"}, c.level);
    ASSERT_EQ(run.code, 0) << c.level << ": " << run.err;
    for (const auto& line : c.shown) EXPECT_NE(run.err.find(line), std::string::npos) << c.level << ": " << run.err;
    for (const auto& line : c.hidden) EXPECT_EQ(run.err.find(line), std::string::npos) << c.level << ": " << run.err;
  }
}

TEST_F(PlayerTest, ATraceAndAScriptProfileAreWrittenAtTheEnd) {
  const std::string trace = dir / "run.trace.json", profile = dir / "run.folded";
  auto run = Play({"--frames", "3", "--trace", trace, "--profile-lua", profile});
  ASSERT_EQ(run.code, 0) << run.err;
  // The trace is in the Chrome trace event format: "M" events carry metadata such as thread names,
  // "X" events are complete spans.
  const auto events = nlohmann::json::parse(*engine::files::ReadText(trace))["traceEvents"];
  int mainThread = -1, frames = 0, presents = 0;
  // The main thread's id is looked up in a pass of its own, so the count below does not depend on
  // the name coming before the spans. The test of "ph" comes first because "args" is read only
  // from metadata events, and a const json object must not be indexed by a key it lacks.
  for (const auto& event : events)
    if (event["ph"] == "M" && event["args"]["name"] == "main") mainThread = event["tid"];
  for (const auto& event : events) {
    if (event["ph"] != "X" || event["tid"] != mainThread) continue;
    // Each comparison adds 0 or 1, so other spans on the main thread count for nothing.
    frames += event["name"] == "frame";
    presents += event["name"] == "present";
  }
  EXPECT_EQ(frames, 3) << "one span a frame, on the main thread";
  EXPECT_EQ(presents, 3);
  EXPECT_TRUE(engine::files::ReadText(profile)) << "written even when no script ran long enough to be sampled";

  // The folder does not exist and the player does not make it; a trace that cannot be written
  // turns the exit code to 1.
  auto unwritable = Play({"--frames", "1", "--trace", dir / "no/folder/t.json"});
  EXPECT_EQ(unwritable.code, 1);
  EXPECT_NE(unwritable.err.find("cannot write " + (dir / "no/folder/t.json")), std::string::npos) << unwritable.err;
}

TEST_F(PlayerTest, AReplayRecordedAgainIsTheSameRecording) {
  // Written by hand: events only, no frame times.
  dir.Write("script.rec",
            "# a tap, a key and a tilt\n"
            "1 key-down 97\n"
            "2 key-up 97\n"
            "2 mouse-move 10.5 20\n"
            "3 key-down 323 10.5 20\n"
            "3 touch-down 0 5 6\n"
            "4 touch-up 0 5 6\n"
            "4 key-up 323 10.5 20\n"
            "5 gyro 0 0 0 1 0.1 0 0 0 0 -1 0 0 0\n");
  // Six frames are run though the last scripted event is in frame 5, so frame 6 is recorded with
  // no event of the script.
  auto first = Play({"--frames", "6", "--replay", dir / "script.rec", "--record", dir / "first.rec"});
  ASSERT_EQ(first.code, 0) << first.err;
  // The first recording holds frame times as well as events. The two files can only be equal if
  // this run takes its times from the recording and not from the clock.
  auto second = Play({"--frames", "6", "--replay", dir / "first.rec", "--record", dir / "second.rec"});
  ASSERT_EQ(second.code, 0) << second.err;

  const std::string recorded = dir.Read("first.rec");
  EXPECT_EQ(dir.Read("second.rec"), recorded);
  // Every scripted event at its frame, and a time for every frame run.
  for (const char* line : {"\n1 key-down 97\n", "\n2 mouse-move 10.5 20\n", "\n3 touch-down 0 5 6\n",
                           "\n4 key-up 323 10.5 20\n", "\n5 gyro 0 0 0 1 0.1 0 0 0 0 -1 0 0 0\n"})
    EXPECT_NE(recorded.find(line), std::string::npos) << line << " in\n" << recorded;
  // The newline in front ties the number to the start of a line, so "1 time " is not found inside
  // a line such as "11 time ".
  for (const char* frame : {"\n1 time ", "\n6 time "}) EXPECT_NE(recorded.find(frame), std::string::npos) << frame;
  EXPECT_EQ(recorded.find("\n7 "), std::string::npos) << "six frames were run";
}

TEST_F(PlayerTest, AMalformedRecordingStopsThePlayerNamingTheLine) {
  dir.Write("bad.rec", "1 time 0.1\n2 hop\n");
  auto run = Play({"--frames", "2", "--replay", dir / "bad.rec"});
  EXPECT_EQ(run.code, 1);
  // The slash joins the folder to the whole text, message included, so the recording's full path
  // is expected in front of ":2:".
  EXPECT_NE(run.err.find(dir / "bad.rec:2: unknown event \"hop\""), std::string::npos) << run.err;
}

}  // namespace
