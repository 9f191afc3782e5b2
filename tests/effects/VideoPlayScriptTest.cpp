// Scripts play a story video through Holmfast.VideoPlay and hear its states.
#include <gtest/gtest.h>

#include "effects/VideoPlay.h"
#include "engine/VideoTestClips.h"
#include "engine/audio/AudioDevice.h"
#include "host/AppConst.h"
#include "script/ScriptHostFixture.h"
#include "support/SetupSkip.h"

namespace {

class VideoPlayScriptTest : public testing_support::ScriptHostFixture {
 protected:
  void SetUp() override {
    // The clips are made while the test runs, and that takes ffmpeg.
    if (!video_test::HaveFfmpeg()) SKIP_UNLESS_CI() << "ffmpeg is not installed: no clips to play";
    engine::AudioDevice::PreferLoopback();
    Package({{"game.lua", "game = {} function game.Main(k) started = k end\n"}});
    Start();
    ASSERT_TRUE(StartedWith("game"));
  }
  // The script switches this setting on for the whole process, so it is switched off again for the
  // tests that follow.
  void TearDown() override { Holmfast::AppConst::Settings().LoadOrilRes = false; }
};

TEST_F(VideoPlayScriptTest, AScriptPlaysAVideoAndSkipsIt) {
  ASSERT_TRUE(video_test::MakeClip(dir / "app/ArtRes/story/op.mp4", {.seconds = 2}));
  // The holder stays inactive until the component has its window, player and box, because the
  // component uses them when it wakes. Each report is noted as the state followed by the skipped
  // flag, so "1false" is state 1, unskipped.
  Run(R"(
    Holmfast.AppConst.LoadOrilRes = true
    local window = Engine.GameObject.New("VideoWindow")
    local player = window:AddComponent("Engine.VideoPlayer")
    local box = Engine.GameObject.New("ChooseBox")
    local holder = Engine.GameObject.New("Story")
    holder:SetActive(false)
    video = holder:AddComponent("Holmfast.VideoPlay")
    video._window, video._mediaPlayer, video._chooseBox = window, player, box
    holder:SetActive(true)
    states = {}
    video:Play("story/op.mp4", function(state, skipped) states[#states + 1] = state .. tostring(skipped) end)
  )");
  // Playback starts some frames after Play, so the test runs frames until the first report instead
  // of counting them.
  ASSERT_TRUE(FramesUntil([&] { return Eval("states[1]") == "1false"; }));
  EXPECT_EQ(Eval("video._mediaPlayer.isPlaying"), "true");
  EXPECT_EQ(Eval("video._mediaPlayer.texture.width"), "64");
  Run("video:onClickContinue()");
  EXPECT_EQ(Eval("video._chooseBox.activeSelf"), "true");
  EXPECT_EQ(Eval("video._mediaPlayer.isPaused"), "true");
  // Yes finishes the video within the call: state 4 with skipped true is noted before another
  // frame runs.
  Run("video:onClickChooseBoxYes()");
  EXPECT_EQ(Eval("table.concat(states, ' ')"), "1false 4true");
  EXPECT_EQ(Eval("video._window.activeSelf"), "false");
}

}  // namespace
