// The video player on real clips made by ffmpeg, frame by frame on the
// manual clock: preparation, the picture, the sound, pausing, the end, and
// files that cannot be played.
#include <gtest/gtest.h>

#include "engine/VideoTestClips.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/video/VideoPlayer.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "support/ZipPackage.h"
#include "support/SetupSkip.h"

namespace {

using engine::VideoPlayer;

class VideoPlayerTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    if (!video_test::HaveFfmpeg()) SKIP_UNLESS_CI() << "ffmpeg is not installed: no clips to play";
    engine::AudioDevice::PreferLoopback();
    player = engine::GameObject::Create("video")->AddComponent<VideoPlayer>();
    // The events are lists of listeners, so a test can add its own beside these. All three write
    // to one vector, which keeps their relative order.
    player->started.push_back([this] { events.push_back("started"); });
    player->errorReceived.push_back([this](const std::string& reason) { events.push_back("error: " + reason); });
    player->loopPointReached.push_back([this] { events.push_back("end"); });
  }

  std::string Clip(const std::string& name, const video_test::ClipSettings& settings = {}) {
    const std::string path = dir / name;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(video_test::MakeClip(path, settings)) << "ffmpeg could not make " << path;
    return path;
  }

  // Returns at the first event, be it a start or an error, so callers check which one came. The
  // event list must be empty beforehand, or the wait ends at once.
  void PlayUntilAnEvent(const std::string& url) {
    player->url = url;
    player->Play();
    FramesUntil([&] { return !events.empty(); });
  }

  testing_support::TempDir dir;
  VideoPlayer* player = nullptr;
  std::vector<std::string> events;
};

// RGBA of the texture's lower left pixel.
std::array<int, 4> Corner(const engine::VideoTexture& texture) {
  // Rows run from the bottom up, so the first four bytes are the lower left pixel.
  const auto& p = texture.pixels();
  return {p[0], p[1], p[2], p[3]};
}

TEST_F(VideoPlayerTest, PlaysToItsEndOnTheFrameClockAndReleasesTheDecoder) {
  PlayUntilAnEvent("file://" + Clip("red.webm", {.seconds = 1, .fps = 10, .colour = "red"}));
  ASSERT_EQ(events, std::vector<std::string>{"started"});
  EXPECT_TRUE(player->isPlaying());
  EXPECT_NEAR(player->length(), 1.0, 0.05);
  ASSERT_TRUE(player->texture());
  EXPECT_EQ(player->texture()->width(), 64);
  EXPECT_EQ(player->texture()->height(), 48);
  auto rgba = Corner(*player->texture());
  EXPECT_GT(rgba[0], 200);  // the first frame is shown at once: red
  EXPECT_LT(rgba[1], 40);
  EXPECT_EQ(rgba[3], 255);

  // The clock is the frames' unscaled time, and the end never comes before the length.
  engine::Time::SetTimeScale(0.5f);
  // Three frames of 0.1 s give 0.3 although the time scale is one half; scaled time would give
  // 0.15. It also shows that the clock was still at 0 when the start was reported.
  Frames(3, 0.1);
  EXPECT_NEAR(player->time(), 0.3, 1e-6);
  double endedAt = -1;
  // This listener records the clock at the moment of the end. The initial -1 fails the check below
  // if it is never called.
  player->loopPointReached.push_back([&] { endedAt = player->time(); });
  FramesUntil([&] { return events.size() == 2; });
  EXPECT_GE(endedAt, player->length());
  EXPECT_EQ(events, (std::vector<std::string>{"started", "end"}));
  // The position stays readable after the end, although the player is no longer prepared.
  EXPECT_GE(player->time(), player->length());
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FALSE(player->isPrepared());
  // More frames must not report the end a second time.
  Frames(10);
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(VideoPlayerTest, ShowsEachFrameWhenItsTimeComes) {
  // One second of blue, then one of lime.
  const std::string blue = Clip("blue.webm", {.seconds = 1, .fps = 10, .colour = "blue"});
  // Lime is full green; the colour named "green" is only half as bright and would not pass the
  // bound of 200 below.
  const std::string lime = Clip("lime.webm", {.seconds = 1, .fps = 10, .colour = "lime"});
  const std::string joined = dir / "joined.webm";
  const std::string list = dir.Write("list.txt", "file '" + blue + "'\nfile '" + lime + "'\n");
  ASSERT_EQ(std::system(("ffmpeg -v error -y -f concat -safe 0 -i '" + list + "' -c copy '" + joined + "'").c_str()), 0);

  PlayUntilAnEvent("file://" + joined);
  ASSERT_EQ(events, std::vector<std::string>{"started"});
  Frame(0.5);
  // The early check needs a time close to the change but before it, so the clock goes on in small
  // steps after the one large one.
  FramesUntil([&] { return player->time() >= 0.85; });  // still blue up to there
  auto early = Corner(*player->texture());
  EXPECT_GT(early[2], 200) << "blue before one second";
  EXPECT_LT(early[1], 60);
  Frame(0.3);  // past 1.1 s: the lime frames are due
  // The new picture may arrive some frames after its time is due, so the wait is on the pixel, for
  // a limited number of frames. If it runs out, the picture is still blue and the next check
  // fails.
  FramesUntil([&] { return Corner(*player->texture())[1] > 200; }, 200);
  EXPECT_LT(Corner(*player->texture())[2], 60) << "lime after one second";
}

TEST_F(VideoPlayerTest, PausingHoldsTheClockAndTheSound) {
  PlayUntilAnEvent("file://" + Clip("sound.webm", {.seconds = 1, .fps = 10, .sound = true}));
  ASSERT_EQ(events, std::vector<std::string>{"started"});
  // The sound plays through an AudioSource on the player's own object, which the test does not add
  // itself.
  auto* audio = player->gameObject()->GetComponent<engine::AudioSource>();
  ASSERT_NE(audio, nullptr);
  ASSERT_TRUE(audio->clip);
  EXPECT_EQ(audio->clip->channels(), 2);
  EXPECT_EQ(audio->clip->frequency(), 48000);
  EXPECT_NEAR(audio->clip->length(), 1.0, 0.05);
  EXPECT_TRUE(audio->isPlaying());

  Frames(3, 0.1);
  const double at = player->time();
  player->Pause();
  EXPECT_TRUE(player->isPaused());
  EXPECT_FALSE(audio->isPlaying());
  // Three seconds pass, longer than the whole clip, so a clock that ran on would have reached the
  // end and added an event.
  Frames(30, 0.1);
  // Exact equality holds because nothing at all may be added to the time while paused.
  EXPECT_EQ(player->time(), at);
  EXPECT_EQ(events.size(), 1u);

  // Playing again goes on from the held position and reports no second start: the next event is
  // the end.
  player->Play();
  EXPECT_TRUE(audio->isPlaying());
  FramesUntil([&] { return events.size() == 2; });
  EXPECT_EQ(events.back(), "end");
}

TEST_F(VideoPlayerTest, SoundLongerThanThePictureIsNoCutFile) {
  const std::string path = dir / "long-sound.webm";
  // The picture lasts 1 s and the sound 2.5 s. The empty input keeps ffmpeg from reading the
  // test's own standard input.
  ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i color=c=red:s=64x48:r=10:d=1 -f lavfi -i "
                         "sine=frequency=440:sample_rate=48000:duration=2.5 -c:v libvpx-vp9 -deadline realtime "
                         "-c:a libopus -f webm '" + path + "' </dev/null").c_str()), 0);
  PlayUntilAnEvent("file://" + path);
  // The length is that of the longer stream, so the missing pictures after 1 s must not be taken
  // for a damaged file.
  EXPECT_NEAR(player->length(), 2.5, 0.1);
  FramesUntil([&] { return events.size() == 2; });
  EXPECT_EQ(events, (std::vector<std::string>{"started", "end"}));
  EXPECT_GE(player->time(), 2.4) << "the last picture stays while the sound plays on";
}

TEST_F(VideoPlayerTest, PlaysAnEntryOfThePackageThroughAJarUrl) {
  const auto clip = video_test::ReadFile(Clip("op.webm"));
  const std::string apk = dir / "game.apk";
  // The entry holds WebM data under an .mp4 name, so playing it shows that the content and not the
  // extension decides the format.
  testing_support::WriteZip(apk, {{"assets/story/op.mp4", std::string(clip.begin(), clip.end())}});
  PlayUntilAnEvent("jar:file://" + apk + "!/assets/story/op.mp4");
  EXPECT_EQ(events, std::vector<std::string>{"started"});
  FramesUntil([&] { return events.size() == 2; });
  EXPECT_EQ(events.back(), "end");
}

// Every kind of file that cannot be played reports one error, never starts
// again by itself, and leaves no decoder behind.
TEST_F(VideoPlayerTest, AFileThatCannotBePlayedReportsOneErrorAndReleasesTheDecoder) {
  const auto clip = video_test::ReadFile(Clip("whole.webm", {.seconds = 3, .fps = 10}));
  struct Case {
    const char* name;
    std::size_t keep;  // bytes of the clip kept; 0: a text file instead
    bool mayStart;     // the first part is a playable video
  };
  // The cuts are worked out from the clip's real size, which must be above 300 bytes, or the
  // unsigned subtraction would wrap around.
  const Case cases[] = {
      {"text", 0, false},
      {"header only", 200, false},
      {"cut in half", clip.size() / 2, true},
      {"cut near the end", clip.size() - 300, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One player serves all cases; an error left from the case before would end the wait below at
    // once.
    events.clear();
    const std::string path = dir / (std::string(c.name) + ".webm");
    if (c.keep == 0)
      dir.Write(std::string(c.name) + ".webm", "this is no video");
    else
      video_test::WriteFile(path, clip.data(), c.keep);
    player->url = "file://" + path;
    player->Play();
    // A cut file may report its start before its error, so the wait is for an error and not for
    // the first event.
    FramesUntil([&] { return !events.empty() && events.back().starts_with("error: "); });
    // Four more seconds, longer than the 3 s clip, give a second error or a late end time to
    // appear.
    Frames(40, 0.1);
    // Stops the test here if nothing was reported, as back() on an empty vector is undefined.
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(events.back().starts_with("error: ")) << events.back();
    const auto errors = std::count_if(events.begin(), events.end(), [](auto& e) { return e.starts_with("error: "); });
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "end"), 0);
    // A start is allowed for the cut clips but not required, so it is checked only where it must
    // not happen.
    if (!c.mayStart) {
      EXPECT_EQ(std::count(events.begin(), events.end(), "started"), 0);
    }
    EXPECT_FALSE(player->isPrepared());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(LoggedContaining(engine::LogType::Error, "VideoPlayer file://" + path + ": "));
  }
}

TEST_F(VideoPlayerTest, AMissingFileIsAnError) {
  // The / binds tighter than the +, so the path is joined first and the scheme is put in front of
  // it.
  PlayUntilAnEvent("file://" + dir / "none.webm");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].starts_with("error: ")) << events[0];
  EXPECT_FALSE(player->isPrepared());
}

}  // namespace
