// What panels draw, pixel by pixel, through an EGL surfaceless context on
// Mesa's software rasteriser, in OpenGL 3.3 core and OpenGL ES 3.0: a
// sliced sprite and a softly clipped panel, against the reference images
// in data/ within a tolerance. Without EGL the tests skip and say why.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/EglContext.h"
#include "engine/Graphics.h"
#include "engine/RenderPipeline.h"
#include "UiFixture.h"
#include "support/PixelCompare.h"

namespace {

using engine::GlApi;
using Rgba = std::array<int, 4>;

constexpr int kSize = 64;
const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "data";

using testing_support::PixelAt;

::testing::AssertionResult LooksLike(const engine::Texture2D& frame, const std::string& name, int tolerance = 4) {
  return testing_support::MatchesReference(frame, kData / name, tolerance);
}

class UiPixelTest : public ui_test::UiFixture, public ::testing::WithParamInterface<GlApi> {
 protected:
  void SetUp() override {
    setenv("LP_NUM_THREADS", "2", 1);
    std::string error;
    context = engine::EglContext::Create(GetParam(), kSize, kSize, error);
    if (!context) GTEST_SKIP() << "no EGL surfaceless context: " << error;
    device = context->CreateDevice();
    engine::Graphics::SetDevice(device);
    pipeline = std::make_unique<engine::RenderPipeline>(*device);
    // 64 UI units from the bottom of the frame to the top: a unit is a pixel.
    uiRoot->manualHeight = kSize;
  }
  void TearDown() override { engine::Graphics::SetDevice(nullptr); }

  std::shared_ptr<engine::Texture2D> RenderFrame() {
    Frame();
    pipeline->Render();
    return engine::Graphics::ReadPixels(*device, nullptr);
  }
  // An atlas of one 16x16 sprite: a 4-pixel red frame around green.
  std::shared_ptr<uikit::UIAtlas> FrameAtlas() {
    auto a = Atlas("frame atlas",
                   {{.name = "frame", .width = 16, .height = 16, .borderLeft = 4, .borderBottom = 4, .borderRight = 4,
                     .borderTop = 4}},
                   16, 16);
    std::vector<std::uint8_t> rgba(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const bool edge = x < 4 || y < 4 || x >= 12 || y >= 12;
        std::uint8_t* p = &rgba[(y * 16 + x) * 4];
        p[0] = edge ? 255 : 0, p[1] = edge ? 0 : 255, p[2] = 0, p[3] = 255;
      }
    auto texture = std::make_shared<engine::Texture2D>(16, 16, rgba);
    texture->filterMode = engine::FilterMode::Point;
    a->SetTexture(texture);
    return a;
  }

  std::unique_ptr<engine::EglContext> context;
  std::shared_ptr<engine::GlDevice> device;
  std::unique_ptr<engine::RenderPipeline> pipeline;
};

TEST_P(UiPixelTest, ASlicedSpriteKeepsItsFrameWhereverItIsStretched) {
  auto* sprite = Child(panel->gameObject(), "sliced")->AddComponent<uikit::UISprite>();
  sprite->SetAtlas(FrameAtlas());
  sprite->SetSpriteName("frame");
  sprite->SetType(uikit::UISprite::Type::Sliced);
  sprite->SetDimensions(48, 32);
  auto frame = RenderFrame();
  // 48x32 in the middle of the 64x64 frame: x 8..55, y 16..47 (rows from the top).
  EXPECT_EQ(PixelAt(*frame, 8, 30), (Rgba{255, 0, 0, 255})) << "the left border, 4 pixels wide";
  EXPECT_EQ(PixelAt(*frame, 11, 30), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(PixelAt(*frame, 12, 30), (Rgba{0, 255, 0, 255})) << "the stretched middle";
  EXPECT_EQ(PixelAt(*frame, 51, 30), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(PixelAt(*frame, 52, 30), (Rgba{255, 0, 0, 255})) << "the right border";
  EXPECT_EQ(PixelAt(*frame, 30, 16), (Rgba{255, 0, 0, 255})) << "the top border";
  EXPECT_EQ(PixelAt(*frame, 30, 20), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(PixelAt(*frame, 4, 4), (Rgba{0, 0, 0, 255})) << "outside: the background";
  EXPECT_TRUE(LooksLike(*frame, "sliced_sprite.png"));
}

TEST_P(UiPixelTest, ASoftClippedPanelFadesAtTheEdgesOfItsRegion) {
  // A white square filling the frame, seen through a 40x40 region that fades over 8 pixels.
  panel->SetClipping(uikit::UIPanel::Clipping::SoftClip);
  panel->SetClipRange({0, 0, 40, 40});
  panel->SetClipSoftness({8, 8});
  auto* sprite = Child(panel->gameObject(), "white")->AddComponent<uikit::UISprite>();
  sprite->SetAtlas(OneSpriteAtlas("white"));
  sprite->SetSpriteName("box");
  sprite->SetDimensions(64, 64);
  auto frame = RenderFrame();
  EXPECT_EQ(PixelAt(*frame, 32, 32), (Rgba{255, 255, 255, 255})) << "inside the fade";
  EXPECT_EQ(PixelAt(*frame, 5, 32), (Rgba{0, 0, 0, 255})) << "outside the region";
  const int halfway = PixelAt(*frame, 15, 32)[0];  // 3.5 pixels into the 8-pixel fade
  EXPECT_GT(halfway, 60);
  EXPECT_LT(halfway, 200);
  EXPECT_LT(PixelAt(*frame, 13, 32)[0], halfway) << "fainter towards the edge";
  EXPECT_TRUE(LooksLike(*frame, "soft_clip_panel.png"));
}

std::string ApiName(const ::testing::TestParamInfo<GlApi>& info) {
  return info.param == GlApi::Es30 ? "GLES30" : "GL33";
}

INSTANTIATE_TEST_SUITE_P(Apis, UiPixelTest, ::testing::Values(GlApi::Desktop33, GlApi::Es30), ApiName);

}  // namespace
