// Layout and motion, frame by frame on the manual clock: grids, tables,
// anchors, scroll views, drag and drop, tweens and springs; and the
// transform helpers they stand on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/core/Engine.h"
#include "uikit/UITweener.h"
#include "uikit/layout/UIDragDropItem.h"
#include "uikit/layout/UIGrid.h"
#include "uikit/layout/UIScrollView.h"
#include "uikit/layout/UITable.h"

namespace {

using engine::Vector3;

// Compares the position in the parent's space, not in the world, so the numbers stay in UI units
// whatever the root's scale is.
void ExpectAt(const engine::GameObject* object, float x, float y, const std::string& what) {
  EXPECT_NEAR(object->transform().localPosition.x, x, 1e-3) << what;
  EXPECT_NEAR(object->transform().localPosition.y, y, 1e-3) << what;
}

class Layout : public ui_test::UiFixture {
 protected:
  // Makes a sprite of a known size. The pivot decides which point of it stands at its local
  // position, so the tests' expected numbers depend on it: a centred box is placed by its middle,
  // a top one by its upper edge.
  engine::GameObject* Box(engine::GameObject* parent, const std::string& name, int width, int height,
                          uikit::UIWidget::Pivot pivot = uikit::UIWidget::Pivot::Center) {
    engine::GameObject* object = Child(parent, name);
    auto* sprite = object->AddComponent<uikit::UISprite>();
    // Made at the first box and shared by the later ones.
    if (!atlas) atlas = OneSpriteAtlas("atlas");
    sprite->SetAtlas(atlas);
    sprite->SetSpriteName("box");
    sprite->SetDimensions(width, height);
    sprite->SetPivot(pivot);
    return object;
  }
};

TEST_F(Layout, TransformsMoveAmongSiblingsAndFindComponentsBelow) {
  engine::GameObject* list = Child(root, "list");
  for (const char* name : {"a", "b", "c"}) Box(list, name, 10, 10);
  // "abc" becomes "cab" when the last child goes to the front. Child 1 is then "a", and sending it
  // past the end gives "cba".
  list->transform().GetChild(2)->SetSiblingIndex(0);
  list->transform().GetChild(1)->SetSiblingIndex(99);  // clamped to the last place
  std::string order;
  for (int i = 0; i < 3; ++i) order += list->transform().GetChild(i)->gameObject()->name();
  EXPECT_EQ(order, "cba");
  list->transform().GetChild(0)->gameObject()->SetActive(false);
  std::vector<uikit::UIWidget*> active, all;
  list->GetComponentsInChildren(active);
  list->GetComponentsInChildren(all, true);
  EXPECT_EQ(active.size(), 2u);
  EXPECT_EQ(all.size(), 3u) << "inactive ones on request";
  // There and back through the list's and its parents' transforms has to give the same point,
  // within rounding.
  const Vector3 p = list->transform().TransformPoint({10, 0, 0});
  EXPECT_NEAR(list->transform().InverseTransformPoint(p).x, 10, 1e-4);
}

TEST_F(Layout, TheRootScalesTheUiForTheScreen) {
  // The screen is 1280x720.
  struct Case {
    std::string name;
    uikit::UIRoot::Scaling style;
    int manual, minimum, maximum;
    int height;
  };
  // FixedHeight takes the manual height. FitWithin takes the screen's 720 and holds it between the
  // limits: a minimum of 800 raises it to 800, a maximum of 600 lowers it to 600.
  const std::vector<Case> cases = {
      {"a fixed height", uikit::UIRoot::Scaling::FixedHeight, 1080, 320, 1536, 1080},
      {"pixel-perfect within the limits", uikit::UIRoot::Scaling::FitWithin, 0, 320, 1536, 720},
      {"no fewer than the minimum", uikit::UIRoot::Scaling::FitWithin, 0, 800, 1536, 800},
      {"no more than the maximum", uikit::UIRoot::Scaling::FitWithin, 0, 320, 600, 600},
  };
  for (const Case& c : cases) {
    uiRoot->scalingStyle = c.style;
    uiRoot->manualHeight = c.manual;
    uiRoot->minimumHeight = c.minimum;
    uiRoot->maximumHeight = c.maximum;
    Frame();
    EXPECT_EQ(uiRoot->activeHeight(), c.height) << c.name;
    // The width follows from the height at 16:9 and is rounded to a whole number: 1080 gives 1920,
    // 800 gives 1422 and 600 gives 1067.
    EXPECT_EQ(uiRoot->activeWidth(), std::lround(c.height * 16.0 / 9)) << c.name << ": the screen's shape";
    // The whole height of the UI spans 2 world units, whatever number of UI units it is divided
    // into.
    EXPECT_FLOAT_EQ(root->transform().localScale.y, 2.0f / c.height) << c.name;
    // UI units to a screen pixel: 1080 / 720 = 1.5 for the fixed height.
    EXPECT_FLOAT_EQ(uiRoot->pixelSizeAdjustment(), c.height / 720.0f) << c.name;
  }
}

TEST_F(Layout, AGridPlacesChildrenInCells) {
  struct Case {
    std::string name;
    uikit::UIGrid::Arrangement arrangement;
    std::vector<std::pair<float, float>> positions;
  };
  // Cells run right and down, so y goes negative. With two to a line, child 4 opens the third
  // line: at (0, -100) in rows and at (200, 0) in columns.
  const std::vector<Case> cases = {
      {"rows of two", uikit::UIGrid::Arrangement::Horizontal, {{0, 0}, {100, 0}, {0, -50}, {100, -50}, {0, -100}}},
      {"columns of two", uikit::UIGrid::Arrangement::Vertical, {{0, 0}, {0, -50}, {100, 0}, {100, -50}, {200, 0}}},
  };
  for (const Case& c : cases) {
    engine::GameObject* list = Child(root, "grid");
    for (const char* name : {"a", "b", "c", "d", "e"}) Box(list, name, 10, 10);
    auto* grid = list->AddComponent<uikit::UIGrid>();
    grid->arrangement = c.arrangement;
    grid->cellWidth = 100;
    grid->cellHeight = 50;
    grid->maxPerLine = 2;
    Frame();  // laid out when it starts
    for (int i = 0; i < 5; ++i)
      ExpectAt(list->transform().GetChild(i)->gameObject(), c.positions[i].first, c.positions[i].second,
               c.name + " " + std::to_string(i));
    // The list is destroyed and a frame run before the next case builds its own under the same
    // root.
    engine::GameObject::Destroy(list);
    Frame();
  }
}

TEST_F(Layout, AGridSkipsInactiveChildrenAndSortsByName) {
  engine::GameObject* list = Child(root, "grid");
  for (const char* name : {"c", "a", "hidden", "b"}) Box(list, name, 10, 10);
  list->transform().Find("hidden")->gameObject()->SetActive(false);
  auto* grid = list->AddComponent<uikit::UIGrid>();
  grid->cellWidth = 30;
  grid->sorting = uikit::UIGrid::Sorting::Alphabetic;
  // Lays out at once, so the positions can be checked without a frame. No limit to a line is set,
  // and the three visible children stand in one row at 0, 30 and 60.
  grid->Reposition();
  ExpectAt(list->transform().Find("a")->gameObject(), 0, 0, "a");
  ExpectAt(list->transform().Find("b")->gameObject(), 30, 0, "b");
  ExpectAt(list->transform().Find("c")->gameObject(), 60, 0, "c");
  EXPECT_EQ(list->transform().GetChild(0)->gameObject()->name(), "a") << "sorted as siblings too";
}

TEST_F(Layout, ATableSizesColumnsAndRowsToTheirLargestChild) {
  engine::GameObject* table = Child(root, "table");
  Box(table, "wide", 60, 20);
  Box(table, "tall", 20, 40);
  Box(table, "small", 10, 10);
  auto* layout = table->AddComponent<uikit::UITable>();
  // The third child, "small", therefore opens the second row.
  layout->columns = 2;
  layout->padding = {5, 5};
  layout->Reposition();
  // Column 0 is 60 wide, column 1 20; row 0 is 40 high. Each child's top left at its cell's, inside the padding.
  ExpectAt(table->transform().Find("wide")->gameObject(), 5 + 30, -5 - 10, "wide");
  // Padding counts on both sides of a cell, so column 1 starts at 60 + 10 = 70. Inside its padding
  // of 5 the box is placed by its middle, 10 further on: x = 85, and y = -5 - 20 = -25.
  ExpectAt(table->transform().Find("tall")->gameObject(), 60 + 10 + 5 + 10, -5 - 20, "tall");
  // Row 1 starts below the tallest child of row 0 and its padding, at -50. Then come 5 of padding
  // and half the box's height: y = -60.
  ExpectAt(table->transform().Find("small")->gameObject(), 5 + 5, -(40 + 10) - 5 - 5, "small");
}

TEST_F(Layout, AnchorsHoldAWidgetToItsTarget) {
  engine::GameObject* frame = Box(panel->gameObject(), "frame", 200, 100);
  frame->transform().localPosition = {50, 0, 0};
  engine::GameObject* inset = Box(frame, "inset", 10, 10, uikit::UIWidget::Pivot::BottomLeft);
  auto* widget = inset->GetComponent<uikit::UIWidget>();
  // The offsets are for left, bottom, right and top, counted from the target's own edges. The
  // frame's 200x100 loses 10 at either side and 5 above and below, which leaves 180x90. The corner
  // is at -100 + 10 and -50 + 5.
  widget->SetAnchor(frame, 10, 5, -10, -5);
  Frame();
  EXPECT_EQ(widget->width(), 180);
  EXPECT_EQ(widget->height(), 90);
  ExpectAt(inset, -90, -45, "the frame's bottom left, in the frame's space, plus the offsets");
  // Nothing is called on the inset itself: the next frame has to pick up the target's new size,
  // and 300 - 20 is 280.
  frame->GetComponent<uikit::UIWidget>()->SetDimensions(300, 100);
  Frame();
  EXPECT_EQ(widget->width(), 280) << "it follows the target";

  // To the screen: a bar across the top of the 1280x720 root.
  engine::GameObject* bar = Box(panel->gameObject(), "bar", 10, 10, uikit::UIWidget::Pivot::Top);
  auto* barWidget = bar->GetComponent<uikit::UIWidget>();
  // With offsets of 0 the bar would cover the whole screen; the next line then moves its lower
  // edge.
  barWidget->SetAnchor(root, 0, 0, 0, 0);
  // Ties the lower edge to the target's top, at 1, and 40 below it. The upper edge stays at the
  // top, so the bar is 40 high, and its Top pivot stands at 720 / 2 = 360.
  barWidget->bottomAnchor = {engine::Ref<engine::GameObject>(root), 1, -40};
  Frame();
  EXPECT_EQ(barWidget->width(), 1280);
  EXPECT_EQ(barWidget->height(), 40);
  ExpectAt(bar, 0, 360, "its top at the screen's");
}

// The view sits on the panel itself, so scrolling moves the panel and the rows under it. The
// content is 500 high in a region of 200, which leaves 300 to scroll.
class ScrollViewTest : public Layout {
 protected:
  // A 200x200 clip region over a column of ten 100x50 rows (500 high, from y = 100 down).
  ScrollViewTest() {
    panel->SetClipping(uikit::UIPanel::Clipping::SoftClip);
    panel->SetClipRange({0, 0, 200, 200});
    panel->SetClipSoftness({0, 0});
    view = panel->gameObject()->AddComponent<uikit::UIScrollView>();
    engine::GameObject* list = Child(panel->gameObject(), "list");
    for (int i = 0; i < 10; ++i) {
      engine::GameObject* row = Box(list, "row" + std::to_string(i), 100, 50, uikit::UIWidget::Pivot::Top);
      // Rows are placed by their top edge: row 0 starts at 100, the region's upper edge, and row 9
      // at -350, ending at -400.
      row->transform().localPosition = {0, 100.0f - 50 * i, 0};
      // The pointer finds a row by its collider, and the drag component beside it hands the drag
      // on to the scroll view.
      row->AddComponent<uikit::UICollider>();
      row->AddComponent<uikit::UIDragScrollView>();
    }
    Frame();
  }
  // Positive when the content has moved up, which shows rows from further down.
  float scrolled() const { return panel->transform().localPosition.y; }
  // A drag of `pixels` up the screen, 10 pixels a frame.
  void DragUp(float pixels, float fromY = 0) {
    // The button is still down on return: the test releases it, and can look at the content before
    // that.
    MouseButton(true, 0, fromY);
    for (float y = 10; y <= pixels; y += 10) MouseTo(0, fromY + y);
  }

  uikit::UIScrollView* view = nullptr;
};

TEST_F(ScrollViewTest, ContentKeepsItsMomentumAfterTheReleaseAndSlowsToAStop) {
  DragUp(100);
  EXPECT_NEAR(scrolled(), 100, 1e-3) << "the content follows the pointer";
  // The clip region belongs to the moving panel, so its offset goes the other way by the same
  // amount. If the two came apart, the visible window would wander over the screen.
  EXPECT_NEAR(panel->clipOffset().y, -100, 1e-3) << "the region stays";
  // Released at the place of the last move, so that the release adds no movement of its own.
  MouseButton(false, 0, 100);
  const float released = scrolled();
  std::vector<float> steps;
  for (int i = 0; i < 5; ++i) {
    const float before = scrolled();
    Frame();
    steps.push_back(scrolled() - before);
  }
  // The drag moved 10 pixels a frame. The first frame after it must still cover more than half of
  // that.
  EXPECT_GT(steps[0], 5) << "the drag went 300 pixels a second";
  for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_LT(steps[i], steps[i - 1]) << "slowing, frame " << i;
  Frames(60);
  const float stopped = scrolled();
  Frame();
  // Compared exactly: at rest the position may not creep, not even by a rounding error.
  EXPECT_EQ(scrolled(), stopped) << "at rest";
  EXPECT_GT(stopped, released + 20);
  // 300 is as far as the content goes before its lower edge comes into the region. Beyond that the
  // view would pull it back, and this test would no longer be about momentum alone.
  EXPECT_LT(stopped, 300) << "within the content: no spring back needed";
  EXPECT_EQ(view->momentum().y, 0);
}

TEST_F(ScrollViewTest, ContentDraggedPastTheEdgeSpringsBack) {
  // Pulled down from the top: the top row may not leave the region's top.
  MouseButton(true, 0, 0);
  // Eight moves of 10, 80 pixels in all, of which the content follows 45.
  for (int i = 1; i <= 8; ++i) MouseTo(0, -10.0f * i);
  // The first 10 pixels reach the edge; past it, half of each move.
  EXPECT_NEAR(scrolled(), -10 - 7 * 5, 1e-3) << "past the edge at half the pace";
  MouseButton(false, 0, -80);
  // The spring takes several frames and comes ever closer to the edge, hence the wider tolerance
  // below.
  Frames(60);
  EXPECT_NEAR(scrolled(), 0, 0.02) << "back at the edge";
  EXPECT_NEAR(panel->clipOffset().y, 0, 0.02);
}

TEST_F(Layout, ADraggedItemFollowsThePointerAndLandsInAContainer) {
  // While it is dragged, an item is moved under this object, out of its grid, which is why the
  // grid sees a gap to close.
  Child(root, "drag root")->AddComponent<uikit::UIDragDropRoot>();
  engine::GameObject* from = Child(panel->gameObject(), "from", {-200, 0, 0});
  from->AddComponent<uikit::UIGrid>()->cellWidth = 60;
  engine::GameObject* to = Box(panel->gameObject(), "to", 200, 200);
  to->transform().localPosition = {200, 0, 0};
  // The container needs a collider for the pointer to find it when the item is let go.
  to->AddComponent<uikit::UICollider>();
  to->AddComponent<uikit::UIDragDropContainer>();
  to->AddComponent<ui_test::EventLog>()->log = &events;
  engine::GameObject* item = Box(from, "item", 50, 50);
  item->AddComponent<uikit::UICollider>();
  auto* drag = item->AddComponent<uikit::UIDragDropItem>();
  Box(from, "other", 50, 50);
  // The grid lays out its children in this frame, with "item" in the first cell at 0 and "other"
  // at 60.
  Frame();
  ExpectAt(from->transform().Find("other")->gameObject(), 60, 0, "second in the grid");

  // The press lands on "item": the first cell is at the origin of "from", at x = -200. The move of
  // 10 pixels after it is enough to start the drag.
  MouseButton(true, -200, 0);
  MouseTo(-190, 0);
  EXPECT_TRUE(drag->isDragging());
  EXPECT_EQ(item->transform().parent()->gameObject()->name(), "drag root") << "drawn above the rest";
  ExpectAt(from->transform().Find("other")->gameObject(), 0, 0, "the grid closes the gap");
  for (float x = -150; x <= 200; x += 50) MouseTo(x, 0);
  // A world position this time: the root's scale is 2 / 720, so 200 UI units are about 0.556.
  EXPECT_NEAR(item->transform().position().x, 200 * 2.0f / 720, 1e-4) << "under the pointer";
  MouseButton(false, 200, 0);
  // The item becomes a child of the container and does not go back to the grid it came from.
  EXPECT_EQ(item->transform().parent(), &to->transform());
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"to:drop item"});
  // With its collider off the item could not be picked up a second time.
  EXPECT_TRUE(item->GetComponent<uikit::UICollider>()->enabled()) << "it takes the pointer again";
}

class Tweens : public ui_test::UiFixture {};

TEST_F(Tweens, ATweenMovesOverItsDurationThenStopsAndSaysSo) {
  engine::GameObject* object = Child(root, "moving");
  int finished = 0;
  // The tween starts from where the object is now and takes 1 second to x = 100.
  auto* tween = uikit::TweenPosition::Begin(object, 1, {100, 0, 0});
  tween->onFinished = [&] { ++finished; };
  Frames(15, 1.0 / 30);
  ExpectAt(object, 50, 0, "half way at half time");
  // One frame more than the 15 still needed, so that thirtieths that don't add up to exactly 1
  // can't leave the tween short. The extra frame also shows that onFinished isn't called twice.
  Frames(16, 1.0 / 30);
  ExpectAt(object, 100, 0, "there");
  EXPECT_FALSE(tween->enabled());
  EXPECT_EQ(finished, 1);
}

TEST_F(Tweens, EasingStylesAndTimeScale) {
  struct Case {
    std::string name;
    uikit::UITweener::Method method;
    uikit::UITweener::Style style;
    bool ignoreTimeScale;
    float timeScale;
    int frames;  // of 0.1 seconds, for a tween of 1 second from 0 to 1
    float expected;
  };
  // After 13 frames 1.3 seconds have passed: a loop is 0.3 into its second round, while ping-pong
  // is on its way back at 1 - 0.3 = 0.7. At 3 frames easing in has reached about 0.11 and easing
  // out about 0.45, against 0.3 for linear.
  const std::vector<Case> cases = {
      {"linear", uikit::UITweener::Method::Linear, uikit::UITweener::Style::Once, true, 1, 3, 0.3f},
      {"ease in starts slow", uikit::UITweener::Method::EaseIn, uikit::UITweener::Style::Once, true, 1, 3,
       1 - std::sin(0.5f * 3.14159265f * 0.7f)},
      {"ease out starts fast", uikit::UITweener::Method::EaseOut, uikit::UITweener::Style::Once, true, 1, 3,
       std::sin(0.5f * 3.14159265f * 0.3f)},
      {"loop starts over", uikit::UITweener::Method::Linear, uikit::UITweener::Style::Loop, true, 1, 13, 0.3f},
      {"ping-pong comes back", uikit::UITweener::Method::Linear, uikit::UITweener::Style::PingPong, true, 1, 13, 0.7f},
      {"unscaled time moves a paused game's UI", uikit::UITweener::Method::Linear, uikit::UITweener::Style::Once,
       true, 0, 3, 0.3f},
      {"scaled time does not", uikit::UITweener::Method::Linear, uikit::UITweener::Style::Once, false, 0, 3, 0},
  };
  for (const Case& c : cases) {
    engine::GameObject* object = Child(root, "scaled");
    auto* tween = uikit::TweenScale::Begin(object, 1, {1, 1, 1});
    // Replaces the starting scale after Begin and before the first frame, so the scale's x reads
    // directly as the tween's progress from 0 to 1.
    tween->from = {0, 0, 0};
    tween->method = c.method;
    tween->style = c.style;
    tween->ignoreTimeScale = c.ignoreTimeScale;
    engine->SetTimeScale(c.timeScale);
    Frames(c.frames, 0.1);
    EXPECT_NEAR(object->transform().localScale.x, c.expected, 1e-3) << c.name;
    // The time scale belongs to the engine, not the tween, so it is put back before the next case
    // begins.
    engine->SetTimeScale(1);
    engine::GameObject::Destroy(object);
    // A frame of no length: the object is cleaned up without any time passing.
    Frame(0);
  }
}

TEST_F(Tweens, ColourAndAlphaTweensReachWidgetsAndPanels) {
  auto* sprite = Child(panel->gameObject(), "sprite")->AddComponent<uikit::UISprite>();
  uikit::TweenColor::Begin(sprite->gameObject(), 0.5f, {1, 0, 0, 1});
  uikit::TweenAlpha::Begin(panel->gameObject(), 0.5f, 0.2f);
  // A quarter of a second is half of both tweens: green goes from 1 to 0.5, and alpha from 1 to
  // 0.6 on its way to 0.2.
  Frames(5, 0.05);
  EXPECT_NEAR(sprite->color().g, 0.5f, 1e-3);
  EXPECT_NEAR(panel->alpha(), 0.6f, 1e-3);
  // Six more frames make 0.55 seconds, one frame past the end, so both must have stopped at their
  // targets.
  Frames(6, 0.05);
  EXPECT_EQ(sprite->color(), (engine::Color{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(panel->alpha(), 0.2f);
}

TEST_F(Tweens, ASpringClosesInOnItsTargetAndStops) {
  engine::GameObject* object = Child(root, "springy");
  bool arrived = false;
  auto* spring = uikit::SpringPosition::Begin(object, {100, 0, 0}, 10);
  spring->onFinished = [&] { arrived = true; };
  // The share covered depends on strength and time together: 1 - exp(-10 x 0.1) is about 0.632, so
  // the object stands near 63.2.
  Frame(0.1);
  ExpectAt(object, 100 * (1 - std::exp(-1.0f)), 0, "a share of the way each frame");
  // After three more seconds what is left of the way is far below the tolerance, and the spring
  // must have told of its arrival and switched itself off.
  Frames(30, 0.1);
  ExpectAt(object, 100, 0, "there");
  EXPECT_TRUE(arrived);
  EXPECT_FALSE(spring->enabled());
}

}  // namespace
