// A playing video drawn on a quad through the player's target material, on
// Mesa's software rasteriser through an EGL surfaceless context. Skips,
// saying why, without EGL or ffmpeg.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/RenderTestScene.h"
#include "engine/VideoTestClips.h"
#include "engine/audio/AudioDevice.h"
#include "engine/platform/egl/EglContext.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderPipeline.h"
#include "engine/video/VideoPlayer.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "support/SetupSkip.h"

namespace {

using namespace render_test;

class VideoPixelTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    if (!video_test::HaveFfmpeg()) SKIP_UNLESS_CI() << "ffmpeg is not installed: no clips to play";
    // This must come before the context is created, as the rasteriser reads the variable when it
    // starts.
    setenv("LP_NUM_THREADS", "2", 1);  // llvmpipe would otherwise start a thread for every core
    std::string error;
    context = engine::EglContext::Create(engine::GlApi::Desktop33, 32, 32, error);
    if (!context) SKIP_UNLESS_CI() << "no EGL surfaceless context: " << error;
    device = context->CreateDevice();
    engine::Graphics::SetDevice(device);
    pipeline = std::make_unique<engine::RenderPipeline>(*device);
    engine::AudioDevice::PreferLoopback();
  }
  // The static Graphics lets go of the device here, while the context that made it still exists.
  void TearDown() override { engine::Graphics::SetDevice(nullptr); }

  // The frame's centre pixel after drawing.
  std::array<int, 4> Centre() {
    pipeline->Render();
    auto frame = engine::Graphics::ReadPixels(*device, nullptr);
    const auto& p = frame->GetRawTextureData();
    // Row 16, column 16 of a frame 32 pixels wide is pixel 528, and at four bytes each it starts
    // at byte 2112.
    const std::size_t at = (16 * 32 + 16) * 4;
    return {p[at], p[at + 1], p[at + 2], p[at + 3]};
  }

  testing_support::TempDir dir;
  // Members are destroyed in reverse order: the pipeline first, then the device it uses, then the
  // context under both.
  std::unique_ptr<engine::EglContext> context;
  std::shared_ptr<engine::GlDevice> device;
  std::unique_ptr<engine::RenderPipeline> pipeline;
};

TEST_F(VideoPixelTest, TheQuadShowsEachFrameOfThePlayingVideo) {
  const std::string blue = dir / "blue.webm", yellow = dir / "yellow.webm", joined = dir / "joined.webm";
  ASSERT_TRUE(video_test::MakeClip(blue, {.seconds = 1, .colour = "blue"}));
  ASSERT_TRUE(video_test::MakeClip(yellow, {.seconds = 1, .colour = "yellow"}));
  const std::string list = dir.Write("list.txt", "file '" + blue + "'\nfile '" + yellow + "'\n");
  // The clips are joined without encoding them again, so blue fills the first second and yellow
  // the next. The concat reader refuses absolute paths unless given -safe 0.
  ASSERT_EQ(std::system(("ffmpeg -v error -y -f concat -safe 0 -i '" + list + "' -c copy '" + joined + "'").c_str()), 0);

  AddCamera("camera");
  auto material = MaterialOf("Unlit/Transparent Colored");
  AddQuad("screen", material);
  auto* player = engine::GameObject::Create("video")->AddComponent<engine::VideoPlayer>();
  // The player and the quad share this material, so the quad shows whatever frame the player puts
  // on it.
  player->targetMaterial = material;
  player->url = "file://" + joined;
  player->Play();
  ASSERT_TRUE(FramesUntil([&] { return player->isPlaying(); }));
  auto first = Centre();
  // The bounds are wide because the video's colours are not exact after lossy coding.
  EXPECT_LT(first[0], 40);
  EXPECT_GT(first[2], 200) << "blue first";

  FramesUntil([&] { return player->time() >= 1.2; });
  // The clock passing 1.2 s does not prove that the picture has changed, so this waits for the
  // texture itself. Red tells the two apart: blue has none and yellow is full. If the wait runs
  // out, the checks below fail.
  FramesUntil([&] { return player->texture()->pixels()[0] > 200; }, 200);  // the yellow frames arrived
  auto later = Centre();
  EXPECT_GT(later[0], 200);
  EXPECT_GT(later[1], 200);
  EXPECT_LT(later[2], 60) << "then yellow";
}

}  // namespace
