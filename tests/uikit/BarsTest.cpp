// Progress bars, sliders and scroll bars, frame by frame: what a value
// shows, sliders dragged and clicked by replayed pointers, and a scroll bar
// and its scroll view moving each other.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/assets/Content.h"
#include "startup/Bindings.h"
#include "uikit/ControlsFixture.h"

namespace {

using controls_test::MakeBar;
using uikit::UIProgressBar;
using uikit::UISlider;
using Direction = UIProgressBar::FillDirection;

// Builds each bar under the fixture's panel, runs frames so that it lays itself out, then compares
// its value, its foreground's rectangle and its thumb with positions worked out from the bar's
// size. Pointer tests replay presses and moves in UI units from the screen's centre, so a point on
// the track converts directly to a value. Values reported through onChange gather in one list,
// which tests clear or count to tell a real change from a repeated one. Listening must begin
// before the changes that a test counts.
class BarsTest : public controls_test::ControlsFixture {
 protected:
  void Listen(UIProgressBar* bar) {
    bar->onChange = [this](float value) { changes.push_back(value); };
  }
  // A widget's rectangle in its panel's space: left, bottom, right, top.
  static std::vector<float> Edges(const uikit::UIWidget* widget) {
    const auto corners = widget->worldCorners();
    // One world unit is 360 UI units here. Rounding to hundredths removes the float error of that
    // conversion, so that whole rectangles can be compared exactly.
    auto units = [](float world) { return std::round(world * 360 * 100) / 100; };
    return {units(corners[0].x), units(corners[0].y), units(corners[2].x), units(corners[2].y)};
  }
  static engine::Vector3 Position(const engine::GameObject* object) {
    const engine::Vector3 p = object->transform().position();
    return {std::round(p.x * 360 * 100) / 100, std::round(p.y * 360 * 100) / 100, 0};
  }
  std::vector<float> changes;
};

TEST_F(BarsTest, AStretchedForegroundKeepsItsStartSideInEachDirection) {
  // A 100x20 bar at the origin at 0.25: its foreground from the start side, the thumb at the end of it.
  struct Case {
    Direction direction;
    std::vector<float> edges;  // of the foreground
    float thumbX, thumbY;
  };
  // A quarter of the length is 25 units across or 5 units up. Left to right, the foreground runs
  // from -50 to -25, and the thumb sits at that moving edge.
  const std::vector<Case> cases = {
      {Direction::LeftToRight, {-50, -10, -25, 10}, -25, 0},
      {Direction::RightToLeft, {25, -10, 50, 10}, 25, 0},
      {Direction::BottomToTop, {-50, -10, 50, -5}, 0, -5},
      {Direction::TopToBottom, {-50, 5, 50, 10}, 0, 5},
  };
  for (const Case& c : cases) {
    auto* bar = MakeBar<UIProgressBar>(panel->gameObject(), atlas, "bar", {}, 100, 20);
    bar->fillDirection = c.direction;
    bar->SetValue(0.25f);
    Frame();
    EXPECT_EQ(Edges(bar->foreground()), c.edges) << static_cast<int>(c.direction);
    EXPECT_EQ(Position(bar->thumb.get()).x, c.thumbX) << static_cast<int>(c.direction);
    EXPECT_EQ(Position(bar->thumb.get()).y, c.thumbY) << static_cast<int>(c.direction);
    // The bar of this case goes before the next one is built at the same place.
    engine::GameObject::Destroy(bar->gameObject());
    Frame();
  }
}

TEST_F(BarsTest, TheValueIsKeptInRangeSnappedToItsStepsAndToldWhenItChanges) {
  auto* bar = MakeBar<UIProgressBar>(panel->gameObject(), atlas, "bar", {}, 100, 20, true);
  auto* fill = dynamic_cast<uikit::UISprite*>(bar->foreground());
  Listen(bar);
  bar->SetValue(0.5f);
  Frame();
  EXPECT_EQ(fill->fillAmount(), 0.5f) << "a filled sprite shows it by its fill amount";
  EXPECT_EQ(Edges(fill), (std::vector<float>{-50, -10, 50, 10})) << "and keeps its size";
  EXPECT_TRUE(changes.empty()) << "the starting value is told to nobody";
  struct Case {
    int steps;
    float set, expected;
  };
  // N steps leave N - 1 equal gaps between 0 and 1. With 5 steps, 0.3 * 4 = 1.2 goes to step 1,
  // which is 0.25, while 0.4 * 4 = 1.6 goes to step 2, which is 0.5. Values out of range are
  // clamped, and a NaN becomes 0.
  const std::vector<Case> cases = {
      {0, 0.3f, 0.3f},  {0, 2.0f, 1.0f}, {0, -1.0f, 0.0f}, {0, std::numeric_limits<float>::quiet_NaN(), 0.0f},
      {5, 0.3f, 0.25f}, {5, 0.4f, 0.5f}, {2, 0.4f, 0.0f},  {2, 0.6f, 1.0f},
  };
  for (const Case& c : cases) {
    // Steps are switched off first so that 0.75 is stored as it is. No case expects 0.75, so each
    // one must report exactly one change; with 2 steps still set it would snap to 1 and hide the
    // change of the last case.
    bar->numberOfSteps = 0;
    bar->SetValue(0.75f);
    bar->numberOfSteps = c.steps;
    changes.clear();
    bar->SetValue(c.set);
    EXPECT_EQ(bar->value(), c.expected) << c.steps << " steps, set to " << c.set;
    EXPECT_EQ(fill->fillAmount(), c.expected);
    EXPECT_EQ(changes, std::vector<float>{c.expected});
  }
  // The last case left one entry in the list, so a count still at 1 means that nothing was added.
  bar->SetValue(bar->value());
  EXPECT_EQ(changes.size(), 1u) << "the same value again changes nothing";
}

TEST_F(BarsTest, ASliderFollowsThePointerPressedAndDragged) {
  auto* slider = MakeBar<UISlider>(panel->gameObject(), atlas, "volume", {}, 200, 20);
  slider->SetValue(0);
  Listen(slider);
  Frame();
  // The track runs from x -100 to 100, so the value is (x + 100) / 200: 150 / 200 = 0.75 here, and
  // 80 / 200 = 0.4 at x -20.
  MouseButton(true, 50, 0);  // three quarters along
  EXPECT_FLOAT_EQ(slider->value(), 0.75f);
  MouseTo(30, 5);
  MouseTo(-20, 5);
  EXPECT_FLOAT_EQ(slider->value(), 0.4f) << "dragged, it stays under the pointer";
  MouseTo(-300, 5);
  EXPECT_EQ(slider->value(), 0.0f) << "past the end, the end";
  MouseButton(false, -300, 5);
  // A slider still held would go to 0.8 here.
  MouseTo(60, 0);
  EXPECT_EQ(slider->value(), 0.0f) << "released, it stays";
  // The four are 0.75, 0.65, 0.4 and 0; setting 0 came before listening, and the move after the
  // release adds none.
  EXPECT_EQ(changes.size(), 4u);
  EXPECT_FALSE(slider->foreground()->enabled()) << "an empty bar hides its foreground";

  slider->numberOfSteps = 3;
  // Three steps allow 0, 0.5 and 1; 0.65 * 2 = 1.3 goes to step 1. The thumb then stands at the
  // snapped value, x 0, and not under the pointer at 30.
  Tap(30, 0);  // 0.65 of the way: the middle step
  EXPECT_EQ(slider->value(), 0.5f);
  EXPECT_TRUE(slider->foreground()->enabled());
  EXPECT_EQ(Position(slider->thumb.get()).x, 0) << "its thumb at the value";
}

TEST_F(BarsTest, AVerticalSliderRunsUp) {
  auto* slider = MakeBar<UISlider>(panel->gameObject(), atlas, "power", {}, 20, 100);
  slider->fillDirection = Direction::BottomToTop;
  Frame();
  // The track runs from y -50 to 50, so -25 is 25 / 100 of the way up.
  Tap(0, -25);
  EXPECT_FLOAT_EQ(slider->value(), 0.25f);
  EXPECT_EQ(Edges(slider->foreground()), (std::vector<float>{-10, -50, 10, -25}));
}

TEST_F(BarsTest, AScrollBarAndItsViewMoveEachOther) {
  auto [view, bar] = controls_test::MakeScrolledList(panel->gameObject(), atlas, {});
  Listen(bar);
  Frame();
  Frame();
  // Ten rows of 40 make 400 units of content in a region 100 high. The handle is therefore 25 of
  // the track's 100 units, which leaves it 75 to travel.
  EXPECT_FLOAT_EQ(bar->barSize(), 0.25f) << "the region shows a quarter of the content";
  EXPECT_EQ(bar->value(), 0.0f);
  EXPECT_EQ(Edges(bar->foreground()), (std::vector<float>{55, 25, 65, 50})) << "the handle at the top";

  // Dragging the handle down by half the track scrolls two thirds of the way (its travel is 75).
  MouseButton(true, 60, 40);
  // The handle keeps the point it was grabbed by: from y 40 to -10 it moves 50 units, though its
  // middle was at 37.5. The release at y 0 does not move it back, as the value stays 50 / 75.
  MouseTo(60, 20);
  MouseTo(60, -10);
  MouseButton(false, -10, 0);
  EXPECT_NEAR(bar->value(), 50.0f / 75, 1e-5f);
  EXPECT_NEAR(view->transform().localPosition.y, 200, 1e-3f) << "the content moved up 200 of its 300";
  EXPECT_NEAR(view->panel()->clipOffset().y, -200, 1e-3f);

  // Pressing the track below the handle brings the handle's middle there.
  Tap(60, -50 + 12.5f);
  // The lowest place for the handle's middle is -50 + 12.5 = -37.5, which is the point pressed, so
  // the view reaches its end.
  EXPECT_FLOAT_EQ(bar->value(), 1.0f);
  EXPECT_NEAR(view->transform().localPosition.y, 300, 1e-3f);

  // The content dragged back down: the bar follows.
  changes.clear();
  MouseButton(true, 0, 0);
  MouseTo(0, -10);
  // Dragging down by 150 takes the content from 300 back to 150, half of its range, and centres
  // the handle on the track.
  MouseTo(0, -150);
  MouseButton(false, 0, -150);
  EXPECT_NEAR(bar->value(), 0.5f, 1e-4f);
  EXPECT_FALSE(changes.empty()) << "following the view is a change too";
  EXPECT_EQ(Edges(bar->foreground()), (std::vector<float>{55, -12.5f, 65, 12.5f}));
}

TEST_F(BarsTest, ASliderReadFromATemplateStartsAtItsValue) {
  // The template names its components by class, so the classes are registered before it is read.
  Holmfast::RegisterHostClasses();
  // The slider refers to its foreground and thumb by object name, and both are children listed
  // after it.
  auto authored = engine::ReadObjectTemplate(R"({"name": "volume", "layer": 5, "components": [
      {"type": "UISprite", "fields": {"width": 100, "height": 10}}, {"type": "UICollider"},
      {"type": "UISlider", "fields": {"foreground": {"object": "fill", "type": "UIWidget"}, "thumb": {"object": "knob"},
                                      "numberOfSteps": 11, "value": 0.62}}],
    "children": [{"name": "fill", "layer": 5, "components": [{"type": "UISprite", "fields": {"width": 100, "height": 10}}]},
                 {"name": "knob", "layer": 5}]})",
                                               {});
  engine::GameObject* copy = engine::GameObject::Instantiate(*authored, &panel->transform());
  Frame();
  auto* slider = copy->GetComponent<UISlider>();
  // Eleven steps are tenths, so the authored 0.62 snaps to 0.6 and puts the knob at -50 + 60 = 10.
  EXPECT_FLOAT_EQ(slider->value(), 0.6f);
  EXPECT_EQ(Position(copy->transform().Find("knob")->gameObject()).x, 10);
  Click(-40, 0);
  EXPECT_FLOAT_EQ(slider->value(), 0.1f);
}

}  // namespace
