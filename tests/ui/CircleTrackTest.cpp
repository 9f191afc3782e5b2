// The carousel's numbers: where nodes sit, what they show, how they wrap,
// how far a drag turns, range limits, snapping glides and curves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/Content.h"
#include "engine/core/GameObject.h"
#include "startup/Bindings.h"
#include "support/EngineFixture.h"
#include "ui/CircleTrack.h"
#include "ui/DragCircleTrack.h"
#include "uikit/UiFixture.h"

namespace {

using Holmfast::CircleTrack;

// Builds a track and records each userAction call in `bound` as "position:item". Track() must run
// before Angles() or Items(), which read the track it sets.
class CircleTrackTest : public testing_support::EngineFixture {
 protected:
  // A track with the defaults (5 nodes from 150 to 30 degrees, 12 items).
  CircleTrack* Track() {
    engine::GameObject* object = engine::GameObject::Create("track");
    track = object->AddComponent<CircleTrack>();
    // The template and the callback must be in place before the first frame, which builds the
    // nodes and already binds their items.
    track->cloneTp = engine::Ref<engine::GameObject>(engine::GameObject::Create("node"));
    track->userAction = [this](int position, int item, engine::Transform*) {
      bound.push_back(std::to_string(position) + ":" + std::to_string(item));
    };
    Frame();  // starts: builds the nodes
    return track;
  }
  // In the order of the node list, which is not left to right once a node has wrapped.
  std::vector<float> Angles() const {
    std::vector<float> angles;
    for (const auto& p : track->mPoints) angles.push_back(p._angel);
    return angles;
  }
  std::vector<int> Items() const {
    std::vector<int> items;
    for (const auto& p : track->mPoints) items.push_back(p._userIndex);
    return items;
  }

  CircleTrack* track = nullptr;
  std::vector<std::string> bound;
};

TEST_F(CircleTrackTest, NodesStartFromTheLeftEndWithTheFirstItems) {
  Track();
  // Five nodes over 150 - 30 = 120 degrees leave four gaps, so one step is 30.
  EXPECT_EQ(Angles(), (std::vector<float>{150, 120, 90, 60, 30}));
  EXPECT_EQ(Items(), (std::vector<int>{1, 2, 3, 4, 5}));
  // The position is the node's own number, 5 for the first in the list down to 1 for the last; it
  // stays with the node when that wraps.
  EXPECT_EQ(bound, (std::vector<std::string>{"5:1", "4:2", "3:3", "2:4", "1:5"}));
  // At 90 degrees a node is straight above the centre, so y is the radius, 300.
  const engine::Vector3 top = track->GetPoint(2)->localPosition;
  EXPECT_NEAR(top.x, 0, 1e-3);
  EXPECT_NEAR(top.y, 300, 1e-3);
  EXPECT_EQ(track->GetPoint(5), nullptr);
}

TEST_F(CircleTrackTest, TurningRightWrapsTheRightmostNodeToTheLeftEnd) {
  Track();
  bound.clear();
  EXPECT_EQ(track->Move(10, true), 10);
  EXPECT_EQ(track->Move(10, true), 10);
  EXPECT_TRUE(bound.empty());
  track->Move(10, true);  // the rightmost reaches 0: one step past the end
  // Turning right lowers the angles: the last node went 30, 20, 10, 0 and came back in at 150.
  // Left of item 1 comes item 12, the last of the 12, and only the node that wrapped is bound
  // again.
  EXPECT_EQ(Angles(), (std::vector<float>{120, 90, 60, 30, 150}));
  EXPECT_EQ(Items(), (std::vector<int>{1, 2, 3, 4, 12}));
  EXPECT_EQ(bound, (std::vector<std::string>{"1:12"}));
  track->Move(-30, true);  // and back: 12 leaves the left end, 5 returns on the right
  EXPECT_EQ(Items(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(CircleTrackTest, ADragTurnsBySpeedAndAtMostOneStep) {
  Track();
  EXPECT_FLOAT_EQ(track->Move(50, false), 10) << "0.2 degrees a pixel";
  // 1000 pixels would be 200 degrees, held to one step of 30.
  EXPECT_FLOAT_EQ(track->Move(1000, false), 30);
  EXPECT_FLOAT_EQ(track->Move(-1000, false), -30);
}

TEST_F(CircleTrackTest, TheRangeKeepsTheFirstAndLastItemsWithinTheArc) {
  Track();
  track->SetMoveRange(1, 12);
  EXPECT_EQ(track->Move(10, true), 0) << "item 1 is at the left end";
  // Item 12 starts seven steps beyond item 5 at the right end: 7 * 30 = 210 degrees, or 30 moves
  // of 7. The other ten moves must turn nothing.
  for (int i = 0; i < 40; ++i) track->Move(-7, true);
  // Items 8 ... 12 from the left end to the right; the list order never changes.
  EXPECT_EQ(Items(), (std::vector<int>{11, 12, 8, 9, 10}));
  EXPECT_EQ(Angles(), (std::vector<float>{60, 30, 150, 120, 90}));
  EXPECT_EQ(track->Move(-7, true), 0) << "item 12 is at the right end";
  EXPECT_EQ(track->Move(7, true), 7);
}

TEST_F(CircleTrackTest, PointToCenterRenumbersAroundTheMiddleNode) {
  Track();
  // Puts the middle node at 85, so the test also shows that centring brings it back to exactly 90.
  track->Move(5, true);
  track->PointToCenter(12);
  // Items 13 and 14 are not wrapped to 1 and 2, unlike the item a turn brings in below 1, which
  // becomes 12.
  EXPECT_EQ(Items(), (std::vector<int>{10, 11, 12, 13, 14})) << "numbers above the count stay";
  EXPECT_FLOAT_EQ(track->mPoints[2]._angel, 90);
}

TEST_F(CircleTrackTest, AReleaseGlidesTheNearestSnapItemToTheCentre) {
  Track();
  track->SetAutoMovePoints({3, 7});
  std::vector<int> ended;
  track->autoMoveEndAction = [&](int item) { ended.push_back(item); };
  track->Move(-20, true);  // item 3 at 110, item 7 nowhere: 3 is the nearer
  track->onPress(true, 0);
  track->onPress(false, 0);
  ASSERT_TRUE(track->mAutoMoving);
  // The sign is that of the change in angle, 90 - 110 = -20, so it is the opposite of the one Move
  // takes.
  EXPECT_FLOAT_EQ(track->mAutoAnge, -20);
  std::vector<float> speeds;
  // The limit of 100 frames makes a glide that never ends fail the assertion below instead of
  // hanging the test.
  while (track->mAutoMoving && speeds.size() < 100) {
    Frame();
    speeds.push_back(track->mSpeed);
  }
  ASSERT_FALSE(track->mAutoMoving);
  EXPECT_EQ(ended, (std::vector<int>{3}));
  EXPECT_NEAR(track->mPoints[2]._angel, 90, 1.5) << "within one frame's turn";
  EXPECT_EQ(speeds.back(), 0) << "stopped";
  // Faster over the first half, slower over the second.
  EXPECT_GT(speeds[1], speeds[0]);
  // The last speed is the 0 of the stop, so the one before it shows the slowing down.
  EXPECT_LT(speeds[speeds.size() - 2], *std::max_element(speeds.begin(), speeds.end()));
}

TEST_F(CircleTrackTest, APressStopsAGlideWithoutTheEndCallback) {
  Track();
  int ended = 0;
  track->autoMoveEndAction = [&](int) { ++ended; };
  track->AutoMove(5);
  // Item 5 is at 30 and has to reach 90.
  EXPECT_FLOAT_EQ(track->mAutoAnge, 60) << "two steps";
  Frame();
  track->onPress(true, 0);
  // More frames after the press, so that a glide that resumed or a late end callback would show.
  Frames(5);
  EXPECT_FALSE(track->mAutoMoving);
  EXPECT_EQ(ended, 0);
}

TEST_F(CircleTrackTest, TheMarkerSitsBetweenItsItemsAndComesToTheCentre) {
  Track();
  engine::GameObject* placed = nullptr;
  // The callback has to run within the call: `placed` is checked with no frame in between.
  track->CreateExPoint(6, 7, 2, 1, [&](engine::GameObject* marker) { placed = marker; });
  ASSERT_NE(placed, nullptr);
  EXPECT_TRUE(placed->activeSelf());
  EXPECT_EQ(Items(), (std::vector<int>{5, 6, 7, 8, 9})) << "6 + 0 - 2 = 4: items 5 to 9";
  EXPECT_FLOAT_EQ(track->mExPointAngel, 90);
  EXPECT_NEAR(placed->transform().localPosition.y, 300, 1e-3);
  // Halfway from 6 (at 120) to 7 (at 90) is 105; the turn of 15 brought it to 90.
  EXPECT_FLOAT_EQ(Angles()[1], 105);
  track->Move(10, true);
  // The marker turns with the nodes: 90 - 10 = 80.
  EXPECT_FLOAT_EQ(track->mExPointAngel, 80);
}

TEST_F(CircleTrackTest, CurvesFromATemplateScaleAndTurnTheNodes) {
  Holmfast::RegisterHostClasses();
  auto tree = engine::ReadObjectTemplate(R"({"name": "track", "components": [{"type": "CircleTrack", "fields": {
      "scaleCurve": [[0, 0.5], [1, 1.5]], "rotationCurveZ": [[0, -1, 2, 2], [1, 1, 2, 2]], "rotaAngel": 30}}],
      "children": [{"name": "node"}]})",
                                         {});
  ASSERT_TRUE(tree);
  engine::GameObject* object = engine::GameObject::Instantiate(*tree);
  auto* t = object->GetComponent<CircleTrack>();
  ASSERT_TRUE(t->scaleCurve && t->rotationCurveZ);
  // The template leaves cloneTp unset; it has to be given before the frame that builds the nodes.
  t->cloneTp = engine::Ref<engine::GameObject>(object->transform().Find("node")->gameObject());
  Frame();
  ASSERT_EQ(t->mPoints.size(), 5u);
  // The curves run from 0 at the right end to 1 at the left. The first node, at 150, gets the
  // scale of key 1, which is 1.5; the middle one, at 90, is halfway, 1.0. The last, at 30, gets
  // the rotation of key 0 times rotaAngel: -1 * 30 = -30.
  EXPECT_FLOAT_EQ(t->GetScale(t->mPoints[0]), 1.5f);
  EXPECT_FLOAT_EQ(t->GetScale(t->mPoints[2]), 1.0f);
  EXPECT_NEAR(t->GetRoteZ(t->mPoints[4]), -30, 1e-4);
  EXPECT_NEAR(t->GetPoint(0)->localScale.x, 1.5f, 1e-5);
}

class DragCircleTrackTest : public ui_test::UiFixture {};

TEST_F(DragCircleTrackTest, DragsTurnTheTrackAboveAndTheReleaseSnaps) {
  engine::GameObject* object = Child(panel->gameObject(), "track");
  auto* t = object->AddComponent<CircleTrack>();
  t->cloneTp = engine::Ref<engine::GameObject>(Child(object, "node"));
  t->SetAutoMovePoints({1, 2, 3, 4, 5});
  uikit::UISprite* pad = Button(object, "pad", 1, {}, 600, 200);
  auto* drag = pad->gameObject()->AddComponent<Holmfast::DragCircleTrack>();
  Frame();
  // The pad was given no target: it found the track on its parent when it started.
  ASSERT_EQ(drag->target.get(), t);
  MouseButton(true, 0, 0);
  MouseTo(10, 0);  // past the drag threshold: the first drag of 10 pixels
  MouseTo(60, 0);
  EXPECT_FLOAT_EQ(drag->mPressStartX, 60);
  // Both drags count: 10 + 50 pixels at 0.2 degrees each make 12.
  EXPECT_FLOAT_EQ(t->mPoints[2]._angel, 90 - 12);
  MouseButton(false, 60, 0);
  EXPECT_TRUE(t->mAutoMoving);
  EXPECT_GT(drag->mPressSpeed, 0);
  // Item 3 at 78 is 12 degrees from the centre and item 2 at 108 is 18, so the glide takes item 3
  // back to 90.
  Frames(60);
  EXPECT_FALSE(t->mAutoMoving);
  EXPECT_NEAR(t->mPoints[2]._angel, 90, 2);

  // With no parent there is no track to find: the target stays null and a warning is logged.
  Holmfast::DragCircleTrack* lost = engine::GameObject::Create("lost")->AddComponent<Holmfast::DragCircleTrack>();
  Frame();
  EXPECT_EQ(lost->target.get(), nullptr);
  EXPECT_TRUE(Logged(engine::LogType::Warning, "can't find component<CircleTrack> from parent!"));
}

}  // namespace
