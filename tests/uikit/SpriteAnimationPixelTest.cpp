// A frame of a sprite animation as drawn (see PixelFixture.h): the second of
// three frames of different sizes, in the second frame's size, against the
// reference image in data/.
#include <gtest/gtest.h>

#include <filesystem>

#include "uikit/PixelFixture.h"
#include "uikit/UISpriteAnimation.h"

namespace {

using engine::GlApi;
using ui_test::PixelAt;
using ui_test::Rgba;
const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "data";

using SpriteAnimationPixelTest = ui_test::PixelFixture;

TEST_P(SpriteAnimationPixelTest, TheSecondFrameShowsInItsOwnSize) {
  // A 24x8 atlas: a red 8x8 frame, a green 12x6 one, a blue 4x4 one.
  auto frames = Atlas("frames", {{.name = "spin_a", .x = 0, .y = 0, .width = 8, .height = 8},
                                 {.name = "spin_b", .x = 8, .y = 0, .width = 12, .height = 6},
                                 {.name = "spin_c", .x = 20, .y = 0, .width = 4, .height = 4}},
                      24, 8);
  std::vector<std::uint8_t> rgba(24 * 8 * 4);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 24; ++x) {
      std::uint8_t* p = &rgba[(y * 24 + x) * 4];
      p[x < 8 ? 0 : x < 20 ? 1 : 2] = 255;
      p[3] = 255;
    }
  auto texture = std::make_shared<engine::Texture2D>(24, 8, rgba);
  texture->filterMode = engine::FilterMode::Point;
  frames->SetTexture(texture);

  engine::GameObject* object = Child(panel->gameObject(), "spinner");
  auto* sprite = object->AddComponent<uikit::UISprite>();
  sprite->SetAtlas(frames);
  auto* animation = object->AddComponent<uikit::UISpriteAnimation>();
  animation->SetNamePrefix("spin_");
  animation->SetFramesPerSecond(10);
  Frame();
  Frame(0.1);
  ASSERT_EQ(sprite->spriteName(), "spin_b");
  auto frame = RenderFrame();
  // 12x6 in the middle of the 64x64 frame: x 26..37, y 29..34 (rows from the top).
  EXPECT_EQ(PixelAt(*frame, 26, 29), (Rgba{0, 255, 0, 255})) << "its top left corner";
  EXPECT_EQ(PixelAt(*frame, 37, 34), (Rgba{0, 255, 0, 255})) << "its bottom right corner";
  EXPECT_EQ(PixelAt(*frame, 25, 31), (Rgba{0, 0, 0, 255})) << "left of it";
  EXPECT_EQ(PixelAt(*frame, 38, 31), (Rgba{0, 0, 0, 255})) << "right of it";
  EXPECT_EQ(PixelAt(*frame, 31, 28), (Rgba{0, 0, 0, 255})) << "above it";
  EXPECT_EQ(PixelAt(*frame, 31, 35), (Rgba{0, 0, 0, 255})) << "below it";
  EXPECT_TRUE(ui_test::LooksLike(*frame, kData, "sprite_animation_frame.png"));
}

using testing_support::ApiName;

INSTANTIATE_TEST_SUITE_P(Apis, SpriteAnimationPixelTest, ::testing::Values(GlApi::Desktop33, GlApi::Es30), ApiName);

}  // namespace
