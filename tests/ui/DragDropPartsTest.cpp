// The drag-and-drop item that returns to its slot, the one-shot grid and
// the sliding switch, frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reflect/Callable.h"
#include "lua/LuaState.h"
#include "startup/Bindings.h"
#include "ui/CustomUIGrid.h"
#include "ui/MyUIDragDropItem.h"
#include "ui/UIMoveSelectBox.h"
#include "uikit/input/UIButton.h"
#include "uikit/layout/UIGrid.h"
#include "uikit/UiFixture.h"
#include "engine/core/Component.h"

namespace {

using Holmfast::CustomUIGrid;
using Holmfast::MyUIDragDropItem;
using Holmfast::UIMoveSelectBox;
using engine::Variant;

// Drives a draggable grid item, a one-shot grid and a sliding switch through simulated mouse input
// and single frames, reading positions and flags between the steps. Callbacks made by Recorder
// write to the shared calls list, which shows which of them ran, in which order and with what
// arguments. The last test registers a callback from Lua and reads back what it stored.
class DragDropParts : public ui_test::UiFixture {
 protected:
  // Each run appends one string, the name followed by a space and each argument: "start" called
  // with "s" gives "start s". The callable keeps a pointer to the fixture, so it must not run
  // after the fixture is gone.
  engine::CallablePtr Recorder(const std::string& name) {
    return engine::MakeCallable([this, name](std::span<const Variant> args) {
      std::string call = name;
      for (const Variant& a : args) call += " " + a.AsString();
      calls.push_back(call);
      return std::vector<Variant>{};
    });
  }
  // A vertical drag from the item's centre up by `dy` units over three frames.
  void DragUp(float x, float y, float dy) {
    // Ten units are enough to begin a drag, as the first test sees the item reparented after such
    // a move; the second move carries it on to dy.
    MouseButton(true, x, y);
    MouseTo(x, y + 10);
    MouseTo(x, y + dy);
    MouseButton(false, x, y + dy);
  }
  std::vector<std::string> calls;
};

TEST_F(DragDropParts, AnItemReturnsToItsSlotInTheGridWithItsButtonOnAgain) {
  engine::GameObject* gridObject = Child(panel->gameObject(), "grid", {-200, 0, 0});
  auto* grid = gridObject->AddComponent<uikit::UIGrid>();
  grid->cellWidth = 120;
  Button(gridObject, "a", 1, {});
  uikit::UISprite* b = Button(gridObject, "b", 1, {});
  Button(gridObject, "c", 1, {});
  auto* button = b->gameObject()->AddComponent<uikit::UIButton>();
  auto* item = b->gameObject()->AddComponent<MyUIDragDropItem>();
  Child(root, "drag root")->AddComponent<uikit::UIDragDropRoot>();
  item->RegionDragDropStartFunc(Recorder("replaced"), {});
  // Replaces the callback registered just above, so calls must hold "start s" and no "replaced".
  item->RegionDragDropStartFunc(Recorder("start"), {Variant("s")});
  item->RegionDragDropMoveFunc(Recorder("move"), {});
  item->RegionDragDropEndFunc(Recorder("end"), {Variant("e")});
  Frame();
  ASSERT_EQ(item->restriction, uikit::UIDragDropItem::Restriction::Vertical);
  const engine::Vector3 slot = b->transform().localPosition;
  // The second cell of a grid with cells 120 wide: 1 * 120.
  ASSERT_EQ(slot.x, 120);

  // The item's centre: the grid's -200 plus the slot's 120 gives x -80.
  MouseButton(true, -80, 0);
  MouseTo(-80, 10);
  EXPECT_EQ(b->transform().parent(), uikit::UIDragDropRoot::root());
  EXPECT_FALSE(button->isEnabled());
  // The item's place among the grid's children, 1 because it sits between a and c.
  EXPECT_EQ(item->indexx, 1);
  MouseTo(-80, 200);
  EXPECT_GT(b->transform().localPosition.y, 100) << "it follows the pointer (under the drag root)";
  MouseButton(false, -80, 200);
  // Two moves give two entries. They stay bare because that callback was registered with no
  // arguments, and nothing about the pointer is added.
  EXPECT_EQ(calls, (std::vector<std::string>{"start s", "move", "move", "end e"}));
  EXPECT_EQ(b->transform().parent(), &gridObject->transform());
  EXPECT_EQ(b->transform().GetSiblingIndex(), 1);
  EXPECT_EQ(b->transform().localPosition, slot);
  EXPECT_TRUE(button->isEnabled());

  calls.clear();
  // Removes the start, move and end callbacks together; the drag itself still works and still ends
  // in the slot.
  item->DelEventFunc();
  DragUp(-80, 0, 100);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(b->transform().localPosition, slot);
}

TEST_F(DragDropParts, TheGridLaysOutOnceAndSwitchesOff) {
  struct Case {
    int maxPerLine;
    std::vector<engine::Vector3> positions;
  };
  // Cells are 200 apart and lines grow towards positive y. With two per line, child 2 opens the
  // second line at (0, 200) and child 4 the third at (0, 400); with 0 there is no limit, so child
  // 4 ends at x 800.
  const Case cases[] = {
      {2, {{0, 0, 0}, {200, 0, 0}, {0, 200, 0}, {200, 200, 0}, {0, 400, 0}}},
      {0, {{0, 0, 0}, {200, 0, 0}, {400, 0, 0}, {600, 0, 0}, {800, 0, 0}}},
  };
  for (const Case& c : cases) {
    engine::GameObject* object = engine::GameObject::Create("grid");
    // The layout runs once, on activation, so the children and maxPerLine have to be there first.
    object->SetActive(false);
    for (int i = 0; i < 5; ++i) Child(object, "cell")->SetActive(i != 2);  // an inactive child takes its cell
    auto* grid = object->AddComponent<CustomUIGrid>();
    grid->maxPerLine = c.maxPerLine;
    object->SetActive(true);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(object->transform().GetChild(i)->localPosition, c.positions[i]) << c.maxPerLine << " " << i;
    EXPECT_FALSE(grid->enabled());
  }
}

TEST_F(DragDropParts, TheSwitchSlidesHalfwayEachFrame) {
  engine::GameObject* object = Child(panel->gameObject(), "switch");
  auto* box = object->AddComponent<UIMoveSelectBox>();
  // Open rests the thumb at closeObj, x 40, and closed rests it at openObj, x -40, as the checks
  // below show.
  box->openObj = engine::Ref<engine::GameObject>(Child(object, "open", {-40, 0, 0}));
  box->closeObj = engine::Ref<engine::GameObject>(Child(object, "close", {40, 0, 0}));
  box->thumb = engine::Ref<engine::GameObject>(Child(object, "thumb"));
  Frame();
  EXPECT_EQ(box->thumb->transform().localPosition.x, 40) << "started open: at once";
  box->SetOpenSliding(true);
  EXPECT_FALSE(box->m_moving) << "already open";
  box->SetOpenSliding(false);
  Frame();
  // Each frame covers half of what is left to -40: from 40 to 0, then from 0 to -20.
  EXPECT_EQ(box->thumb->transform().localPosition.x, 0);
  Frame();
  EXPECT_EQ(box->thumb->transform().localPosition.x, -20);
  // Halving the remaining 20 units thirty times leaves about 2e-8, far inside the tolerance, and
  // the move has ended by then.
  Frames(30);
  EXPECT_FALSE(box->m_moving);
  EXPECT_NEAR(box->thumb->transform().localPosition.x, -40, 1e-4);
  EXPECT_FALSE(box->defaultOpen);
}

TEST_F(DragDropParts, ScriptsSetTheCallbacksWithArguments) {
  uikit::UISprite* b = Button(panel->gameObject(), "b", 1, {});
  b->gameObject()->AddComponent<MyUIDragDropItem>();
  // Comes before the state is created, since a state binds the classes registered by the time it
  // opens.
  Holmfast::RegisterHostClasses();
  lua::State lua;
  ASSERT_TRUE(lua.DoString(R"(
    local item = Engine.GameObject.Find("b"):GetComponent("MyUIDragDropItem")
    item:RegionDragDropEndFunc(function(a, b) released = a .. b end, "x", "y")
  )"));
  Frame();
  DragUp(0, 0, 100);
  std::vector<Variant> result;
  ASSERT_TRUE(lua.DoString("return released", "check", &result));
  // The two strings given at registration arrive as a and b.
  EXPECT_EQ(result[0].AsString(), "xy");
}

}  // namespace
