// The story-video component on real clips, frame by frame: the states it
// reports, the skip button's showing and hiding, the confirmation box, and
// where a named video is read from.
#include <gtest/gtest.h>

#include "effects/VideoPlay.h"
#include "engine/VideoTestClips.h"
#include "engine/anim/AnimationClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Application.h"
#include "host/AppConst.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "support/SetupSkip.h"

namespace {

using engine::GameObject;
using Holmfast::VideoPlay;

// One call of the playback callback. The default comparison lets the tests compare whole lists of
// reports. State 1 comes when playback has started, 4 when it has finished or been skipped, and 6
// when the video cannot be played.
struct Report {
  int state;
  bool skipped;
  bool operator==(const Report&) const = default;
};

class VideoPlayTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    if (!video_test::HaveFfmpeg()) SKIP_UNLESS_CI() << "ffmpeg is not installed: no clips to play";
    engine::AudioDevice::PreferLoopback();
    // All three folders lie inside the test's own temporary folder, so the addresses that the
    // component builds can be predicted.
    engine::Application::SetFolders(dir / "data", dir / "persistent", dir / "streaming");
    // Makes names resolve under the data folder's ArtRes, which is where the clip is written on
    // the next line.
    Holmfast::AppConst::Settings().LoadOrilRes = true;
    ASSERT_TRUE(video_test::MakeClip(dir / "data/ArtRes/story/op.mp4", {.seconds = 1, .fps = 10}));

    window = GameObject::Create("VideoWindow");
    player = window->AddComponent<engine::VideoPlayer>();
    chooseBox = GameObject::Create("ChooseBox");
    auto* button = GameObject::Create("JumpBtn");
    animation = button->AddComponent<engine::Animation>();
    // The two clips have a length but no curves: the tests only ask which of them is playing.
    animation->AddClip(std::make_shared<engine::AnimationClip>("show", 1.0f), "show");
    animation->AddClip(std::make_shared<engine::AnimationClip>("hide", 1.0f), "hide");
    // Set before it wakes, as a scene's fields are.
    auto* holder = GameObject::Create("VideoPlay");
    holder->SetActive(false);
    video = holder->AddComponent<VideoPlay>();
    video->_window = window;
    video->_mediaPlayer = player;
    video->_chooseBox = chooseBox;
    video->_animtion = animation;
    // Activation wakes the component, with its references already in place.
    holder->SetActive(true);
  }
  // The setting belongs to the process, not to the fixture, so it must not stay on for later
  // tests.
  void TearDown() override { Holmfast::AppConst::Settings().LoadOrilRes = false; }

  void Play(const std::string& name = "story/op.mp4") {
    // The callback appends to reports, so the order of the states can be checked as well as their
    // values.
    video->Play(name, [this](int state, bool skipped) { reports.push_back({state, skipped}); });
  }
  // At least, not exactly: two reports within one frame still end the wait, and the list
  // comparison that follows shows the surplus.
  bool Reported(int count) const { return static_cast<int>(reports.size()) >= count; }

  testing_support::TempDir dir;
  GameObject* window = nullptr;
  GameObject* chooseBox = nullptr;
  engine::VideoPlayer* player = nullptr;
  engine::Animation* animation = nullptr;
  VideoPlay* video = nullptr;
  std::vector<Report> reports;
};

TEST_F(VideoPlayTest, ReadsTheNamedVideoFromTheArtResFolderAndRunsToItsEnd) {
  EXPECT_FALSE(chooseBox->activeSelf()) << "the box is hidden when the component wakes";
  EXPECT_EQ(video->jumpBtnAutoHideTime, 3);
  Play();
  const std::string address = "file://" + dir.path() + "/data/ArtRes/story/op.mp4";
  EXPECT_TRUE(Logged(engine::LogType::Info, "mp4 res path=" + address));
  // Play hands the address to the player before any frame runs.
  EXPECT_EQ(player->url, address);

  FramesUntil([&] { return Reported(1); });
  EXPECT_EQ(reports, (std::vector<Report>{{1, false}}));
  EXPECT_TRUE(window->activeSelf());
  FramesUntil([&] { return Reported(2); });
  EXPECT_EQ(reports, (std::vector<Report>{{1, false}, {4, false}}));
  EXPECT_FALSE(window->activeSelf()) << "the window is hidden when playback finishes";
  EXPECT_TRUE(Logged(engine::LogType::Info, "onFinished"));
  // More frames after the end would show a finish that is reported again while the player stands
  // at its last frame.
  Frames(20);
  EXPECT_EQ(reports.size(), 2u) << "finishing happens once";
}

TEST_F(VideoPlayTest, SkipThenNoPlaysOnAndEndsUnskipped) {
  Play();
  FramesUntil([&] { return Reported(1); });
  // The skip button does not skip by itself: it pauses the player and opens the box, and the
  // answer there decides.
  video->onClickContinue();
  EXPECT_TRUE(chooseBox->activeSelf());
  EXPECT_TRUE(player->isPaused());
  // The time is taken after the pause, so the 60 frames below must leave it exactly the same.
  const double at = player->time();
  Frames(60);
  EXPECT_EQ(player->time(), at) << "paused while the box is open";
  EXPECT_EQ(reports.size(), 1u);

  video->onClickChooseBoxNo();
  EXPECT_FALSE(chooseBox->activeSelf());
  EXPECT_TRUE(player->isPlaying());
  FramesUntil([&] { return Reported(2); });
  // Having opened the box leaves no trace: the video ends with skipped false, as if nobody had
  // asked.
  EXPECT_EQ(reports, (std::vector<Report>{{1, false}, {4, false}}));
}

// The same button works as a toggle, so a second press has the effect of No.
TEST_F(VideoPlayTest, ContinueTwiceClosesTheBoxAndPlaysOn) {
  Play();
  FramesUntil([&] { return Reported(1); });
  video->onClickContinue();
  video->onClickContinue();
  EXPECT_FALSE(chooseBox->activeSelf());
  EXPECT_TRUE(player->isPlaying());
}

TEST_F(VideoPlayTest, SkipThenYesFinishesAtOnceAsSkipped) {
  Play();
  FramesUntil([&] { return Reported(1); });
  video->onClickContinue();
  video->onClickChooseBoxYes();
  // Checked before any frame runs: Yes hides the box and the window, stops the player and reports
  // state 4 with skipped true, all within the click.
  EXPECT_EQ(reports, (std::vector<Report>{{1, false}, {4, true}}));
  EXPECT_FALSE(chooseBox->activeSelf());
  EXPECT_FALSE(window->activeSelf());
  EXPECT_FALSE(player->isPrepared()) << "the video is stopped";
  // A stopped player must not report its own end later, which would add a third entry.
  Frames(40);
  EXPECT_EQ(reports.size(), 2u);

  // A new video starts unskipped.
  window->SetActive(true);
  Play();
  FramesUntil([&] { return Reported(3); });
  // If the skipped flag were kept from the first video, this third report would be {1, true}.
  EXPECT_EQ(reports.back(), (Report{1, false}));
}

// The switch sets the remaining time to 3 s, each frame takes its length off, and reaching zero
// switches the button back. With frames of 0.25 s that is the twelfth frame: 0.5 s are left after
// ten, 0.25 s after eleven.
TEST_F(VideoPlayTest, TheShownSkipButtonHidesItselfAfterThreeSecondsOfFrames) {
  video->SwitchJumpBtmShowStatus();
  EXPECT_TRUE(video->_jumpBtnShowStatus);
  EXPECT_TRUE(animation->IsPlaying("show"));
  EXPECT_TRUE(Logged(engine::LogType::Info, "?"));
  Frames(10, 0.25);  // 2.5 s
  EXPECT_TRUE(video->_jumpBtnShowStatus);
  EXPECT_FLOAT_EQ(video->jumpBtnAutoHideTime, 0.5f);
  Frame(0.25);
  EXPECT_TRUE(video->_jumpBtnShowStatus);
  Frame(0.25);
  EXPECT_FALSE(video->_jumpBtnShowStatus);
  EXPECT_TRUE(animation->IsPlaying("hide"));
  // The remaining time rests at 0, not below it.
  EXPECT_EQ(video->jumpBtnAutoHideTime, 0);
  // Five more seconds check that a time already run out does not switch the button again.
  Frames(20, 0.25);
  EXPECT_FALSE(video->_jumpBtnShowStatus) << "stays hidden";

  // Shown again, the time starts over; a second switch hides it at once.
  video->SwitchJumpBtmShowStatus();
  EXPECT_EQ(video->jumpBtnAutoHideTime, 3);
  Frame(0.25);
  // Only 0.25 s of the 3 s have passed, so it is the switch that hides the button here, not the
  // timer.
  video->SwitchJumpBtmShowStatus();
  EXPECT_FALSE(video->_jumpBtnShowStatus);
  EXPECT_TRUE(animation->IsPlaying("hide"));
}

// The three names fail in different ways: one file holds text, one is the first half of a real
// clip, and one does not exist.
TEST_F(VideoPlayTest, AVideoThatCannotBePlayedReportsSixOnceAndLeavesTheWindow) {
  const auto clip = video_test::ReadFile(dir / "data/ArtRes/story/op.mp4");
  video_test::WriteFile(dir / "data/ArtRes/story/cut.mp4", clip.data(), clip.size() / 2);
  dir.Write("data/ArtRes/story/broken.mp4", "no video at all");
  for (const char* name : {"story/broken.mp4", "story/cut.mp4", "story/missing.mp4"}) {
    SCOPED_TRACE(name);
    // The list is shared by the three rounds, so the 6 of the round before would end the wait at
    // once.
    reports.clear();
    Play(name);
    FramesUntil([&] { return !reports.empty() && reports.back().state == 6; });
    Frames(30, 0.1);
    // Counting leaves room for other states before the failure. What matters is a single 6 in
    // spite of the extra frames, and no 4, so a script does not take a failure for a finished
    // video.
    EXPECT_EQ(std::count(reports.begin(), reports.end(), Report{6, false}), 1);
    EXPECT_EQ(std::count_if(reports.begin(), reports.end(), [](auto& r) { return r.state == 4; }), 0);
    // A failure leaves the window showing, unlike a finish, which hides it.
    EXPECT_TRUE(window->activeSelf());
    EXPECT_FALSE(player->isPrepared());
  }
}

TEST_F(VideoPlayTest, WithoutTheArtResSwitchTheNameIsAResourceOfThePackage) {
  // Without the switch the name is joined straight to the streaming folder, with no ArtRes part
  // between them.
  Holmfast::AppConst::Settings().LoadOrilRes = false;
  // The desktop reads the package's resources from the streaming-assets folder.
  EXPECT_EQ(VideoPlay::AddressOf("story/op.mp4"), "file://" + dir.path() + "/streaming/story/op.mp4");
}

TEST_F(VideoPlayTest, InDebugTheComponentPlaysThePlayersOwnAddressWhenItWakes) {
  auto* debugWindow = GameObject::Create("DebugWindow");
  auto* debugPlayer = debugWindow->AddComponent<engine::VideoPlayer>();
  // The address is put on the player itself, because this test does not call Play with a name.
  debugPlayer->url = "file://" + dir.path() + "/data/ArtRes/story/op.mp4";
  auto* holder = GameObject::Create("DebugVideo");
  holder->SetActive(false);
  auto* debug = holder->AddComponent<VideoPlay>();
  // Set while the holder is inactive, since the component looks at the flag when it wakes.
  debug->_isDebug = true;
  debug->_window = debugWindow;
  debug->_mediaPlayer = debugPlayer;
  holder->SetActive(true);
  // Waking in debug has to supply a callback of its own, as no caller has given one.
  ASSERT_TRUE(debug->m_stateFunc);
  // That callback tells the test nothing, so the window being hidden serves as the sign that
  // playback has finished.
  FramesUntil([&] { return !debugWindow->activeSelf(); });
  EXPECT_TRUE(Logged(engine::LogType::Info, "onFinished")) << "it ran to its end, to a callback that does nothing";
}

// With no player, Play starts nothing and reports nothing, but the callback is stored: calling
// onFinished by hand still delivers state 4, unskipped.
TEST_F(VideoPlayTest, WithoutAPlayerPlayOnlyRemembersTheCallback) {
  video->_mediaPlayer = nullptr;
  Play();
  Frames(10);
  EXPECT_TRUE(reports.empty());
  video->onFinished();
  EXPECT_EQ(reports, (std::vector<Report>{{4, false}}));
}

}  // namespace
