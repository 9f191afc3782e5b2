// A frame in which no control changes allocates nothing: a screen of every
// control, built and used once, then left alone.
#include <gtest/gtest.h>

#include "support/AllocationCount.h"
#include "uikit/ControlsFixture.h"
#include "uikit/TextFixtures.h"

namespace {

class ControlsFrameTest : public controls_test::ControlsFixture {};

TEST_F(ControlsFrameTest, ASteadyFrameOfUnchangedControlsAllocatesNothing) {
  if (!testing_support::CanCountAllocations()) GTEST_SKIP() << "the sanitizer's allocator cannot be counted";
  controls_test::Toggle(panel->gameObject(), atlas, "box", {-300, 200, 0});
  controls_test::Toggle(panel->gameObject(), atlas, "option", {-260, 200, 0}, 1)->startsActive = true;
  controls_test::MakeBar<uikit::UIProgressBar>(panel->gameObject(), atlas, "progress", {0, 200, 0}, 200, 10, true);
  auto* slider = controls_test::MakeBar<uikit::UISlider>(panel->gameObject(), atlas, "slider", {0, 150, 0}, 200, 10);
  controls_test::MakeScrolledList(panel->gameObject(), atlas, {-200, -100, 0});
  auto font = text_test::Blocks();
  controls_test::Field(panel->gameObject(), atlas, font, "name", {200, 0, 0}, 200)->SetValue("left alone");
  auto* typing = controls_test::Field(panel->gameObject(), atlas, font, "chat", {200, -100, 0}, 200);
  controls_test::Popup(panel->gameObject(), atlas, font, "closed", {-400, 0, 0}, {"a", "b"});
  auto* open = controls_test::Popup(panel->gameObject(), atlas, font, "open", {400, 200, 0}, {"a", "b", "c"});
  Frame();
  Click(-300, 200);
  Click(50, 150);
  MouseButton(true, -140, -80);
  MouseTo(-140, -100);
  MouseButton(false, -140, -100);
  Frames(10);
  open->Open();
  Frame();
  Frames(10);
  Click(200, -100);
  engine::Input::Inject(engine::InputEvent::Text("typed"));
  Frame();
  EXPECT_EQ(slider->value(), 0.75f);
  EXPECT_EQ(typing->value(), "typed");
  EXPECT_FALSE(open->isOpen()) << "the click on the field closed it";
  // The selected field's caret stays lit for half a second: no change in these frames.
  EXPECT_EQ(testing_support::AllocationsOf([&] { Frames(3); }), 0);
  open->Open();  // takes the keyboard from the field
  Frames(2);
  EXPECT_EQ(testing_support::AllocationsOf([&] { Frames(3); }), 0) << "with the list open";
}

}  // namespace
