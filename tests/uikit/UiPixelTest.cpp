// What panels draw, pixel by pixel (see PixelFixture.h): a sliced sprite
// and a softly clipped panel, against the reference images in data/.
#include <gtest/gtest.h>

#include <filesystem>

#include "uikit/PixelFixture.h"

namespace {

using engine::GlApi;
using ui_test::PixelAt;
using ui_test::Rgba;
const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "data";

using UiPixelTest = ui_test::PixelFixture;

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
  EXPECT_TRUE(ui_test::LooksLike(*frame, kData, "sliced_sprite.png"));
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
  EXPECT_TRUE(ui_test::LooksLike(*frame, kData, "soft_clip_panel.png"));
}

std::string ApiName(const ::testing::TestParamInfo<GlApi>& info) {
  return info.param == GlApi::Es30 ? "GLES30" : "GL33";
}

INSTANTIATE_TEST_SUITE_P(Apis, UiPixelTest, ::testing::Values(GlApi::Desktop33, GlApi::Es30), ApiName);

}  // namespace
