// What the controls look like, pixel by pixel (see PixelFixture.h), in
// OpenGL 3.3 and OpenGL ES 3.0 against the reference images in data/: each
// made of tinted boxes (controls_test), set by replayed input where a user
// would set it.
#include <gtest/gtest.h>

#include <filesystem>

#include "uikit/ControlsFixture.h"
#include "uikit/PixelFixture.h"
#include "uikit/TextFixtures.h"

namespace {

using engine::GlApi;
using ui_test::PixelAt;
using ui_test::Rgba;
const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "data";

class ControlsPixelTest : public ui_test::PixelFixture {
 protected:
  void SetUp() override {
    PixelFixture::SetUp();
    if (IsSkipped()) return;
    boxes = OneSpriteAtlas("boxes");
  }
  std::shared_ptr<uikit::UIAtlas> boxes;
};

TEST_P(ControlsPixelTest, TogglesShowTheirMarkWhenOn) {
  // Check boxes above (the right one clicked on), a radio pair below (its right option clicked).
  auto* left = controls_test::Toggle(panel->gameObject(), boxes, "left", {-16, 12, 0});
  auto* right = controls_test::Toggle(panel->gameObject(), boxes, "right", {16, 12, 0});
  auto* first = controls_test::Toggle(panel->gameObject(), boxes, "first", {-16, -16, 0}, 1);
  auto* second = controls_test::Toggle(panel->gameObject(), boxes, "second", {16, -16, 0}, 1);
  first->startsActive = true;
  for (auto* toggle : {left, right, first, second}) toggle->duration = 0;
  Frame();
  Click(16, 12);
  Click(16, -16);
  auto frame = RenderFrame();
  // Rows from the top: the upper boxes span y 10..29, the lower ones 38..57.
  EXPECT_EQ(PixelAt(*frame, 16, 20), (Rgba{64, 64, 64, 255})) << "left: off, its box only";
  EXPECT_EQ(PixelAt(*frame, 48, 20), (Rgba{0, 255, 0, 255})) << "right: on, its mark in the middle";
  EXPECT_EQ(PixelAt(*frame, 42, 13), (Rgba{64, 64, 64, 255})) << "the box around the mark";
  EXPECT_EQ(PixelAt(*frame, 16, 48), (Rgba{64, 64, 64, 255})) << "the first option went off";
  EXPECT_EQ(PixelAt(*frame, 48, 48), (Rgba{0, 255, 0, 255}));
  EXPECT_TRUE(ui_test::LooksLike(*frame, kData, "toggles.png"));
}

TEST_P(ControlsPixelTest, BarsShowTheirValueAndAScrollBarItsList) {
  // A filled progress bar at three quarters, a slider dragged to a quarter,
  // and a list at 0.4 scale whose scroll bar was dragged half way down.
  auto* progress = controls_test::MakeBar<uikit::UIProgressBar>(panel->gameObject(), boxes, "progress", {0, 26, 0},
                                                                48, 6, true);
  progress->SetValue(0.75f);
  auto* slider = controls_test::MakeBar<uikit::UISlider>(panel->gameObject(), boxes, "slider", {0, 16, 0}, 48, 6);
  engine::GameObject* small = controls_test::Object(panel->gameObject(), "small", {-6, -10, 0});
  small->transform().localScale = {0.4f, 0.4f, 1};
  auto list = controls_test::MakeScrolledList(small, boxes, {});
  Frame();
  MouseButton(true, 0, 16);
  MouseTo(-12, 16);
  MouseButton(false, -12, 16);
  MouseButton(true, 18, 5);
  MouseTo(18, 0);
  MouseTo(18, -10);
  MouseButton(false, 18, -10);
  auto frame = RenderFrame();
  EXPECT_FLOAT_EQ(slider->value(), 0.25f);
  EXPECT_NEAR(list.bar->value(), 0.5f, 1e-5f);
  // Rows from the top: the progress bar spans y 3..8, the slider 13..18.
  EXPECT_EQ(PixelAt(*frame, 40, 5), (Rgba{0, 255, 0, 255})) << "filled up to x 44";
  EXPECT_EQ(PixelAt(*frame, 50, 5), (Rgba{64, 64, 64, 255})) << "the track beyond";
  EXPECT_EQ(PixelAt(*frame, 12, 15), (Rgba{0, 255, 0, 255})) << "the slider filled up to x 20";
  EXPECT_EQ(PixelAt(*frame, 30, 15), (Rgba{64, 64, 64, 255}));
  EXPECT_EQ(PixelAt(*frame, 20, 15), (Rgba{0, 0, 255, 255})) << "its thumb there";
  EXPECT_TRUE(ui_test::LooksLike(*frame, kData, "bars.png"));
}

TEST_P(ControlsPixelTest, TextFieldsShowTheirTextCaretAndSelection) {
  // Above, a field typed into with its last two letters selected back
  // (the caret at their start); below, a password field not selected.
  auto font = text_test::DejaVu();
  auto* name = controls_test::Field(panel->gameObject(), boxes, font, "name", {0, 14, 0}, 56, 12);
  auto* secret = controls_test::Field(panel->gameObject(), boxes, font, "secret", {0, -14, 0}, 56, 12);
  secret->SetPassword(true);
  secret->SetValue("xyz");
  Frame();
  Click(0, 14);
  engine::Input::Inject(engine::InputEvent::Text("Hey"));
  Frame();
  for (int i = 0; i < 2; ++i) {
    engine::Input::Inject(engine::InputEvent::Key(engine::KeyCode::LeftShift, true));
    engine::Input::Inject(engine::InputEvent::Key(engine::KeyCode::LeftArrow, true));
    engine::Input::Inject(engine::InputEvent::Key(engine::KeyCode::LeftArrow, false));
    engine::Input::Inject(engine::InputEvent::Key(engine::KeyCode::LeftShift, false));
    Frame();
  }
  auto frame = RenderFrame();
  EXPECT_EQ(name->selectionStart(), 1);
  EXPECT_EQ(name->selectionEnd(), 3);
  EXPECT_EQ(secret->label.get()->text(), "***");
  EXPECT_TRUE(ui_test::LooksLike(*frame, kData, "text_fields.png", 8));
}

TEST_P(ControlsPixelTest, AnOpenDropDownListShowsItsItemsAndHighlight) {
  // A 48 wide list box near the top, opened by a click, the mouse over its second item.
  auto* popup = controls_test::Popup(panel->gameObject(), boxes, text_test::DejaVu(), "channel", {0, 22, 0},
                                     {"All", "Team", "Me"}, 8, 48);
  popup->SetValue("All");
  Frame();
  Click(0, 22);
  MouseTo(0, 22 - 10 - 2 - 12 - 6);
  auto frame = RenderFrame();
  ASSERT_TRUE(popup->isOpen());
  EXPECT_EQ(popup->highlighted(), 1);
  // The box spans x 8..55; the list below it from row 20, its highlight x 12..51, rows 34..45.
  EXPECT_EQ(PixelAt(*frame, 10, 40), (Rgba{128, 128, 128, 255})) << "the list's background, left of the highlight";
  EXPECT_EQ(PixelAt(*frame, 48, 40), (Rgba{0, 0, 255, 255})) << "the highlight, right of the text";
  EXPECT_TRUE(ui_test::LooksLike(*frame, kData, "popup_list.png", 8));
}

using testing_support::ApiName;

INSTANTIATE_TEST_SUITE_P(Apis, ControlsPixelTest, ::testing::Values(GlApi::Desktop33, GlApi::Es30), ApiName);

}  // namespace
