// Drop-down lists opened, used and closed by replayed clicks and keys,
// frame by frame: where the list goes (below, above, kept on the screen,
// cut and scrolled when too long), what picks an item and what closes it.
// The fixture's screen is 1280x720 units around its centre; items of the
// "blocks" font are 10 high with 4 between them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/Content.h"
#include "startup/Bindings.h"
#include "uikit/ControlsFixture.h"
#include "uikit/TextFixtures.h"

namespace {

using engine::Input;
using engine::InputEvent;
using engine::KeyCode;
using uikit::UIPopupList;

// Replays pointer and key input against a popup list and checks the geometry and state that
// follow. A test builds a popup on the fixture's panel, runs a frame, opens the list and feeds it
// events. It then reads back the value, the highlight, the list's place and the picks recorded
// through onChange. Positions follow from a 100x20 box centred on the popup: with 2 units of
// padding at each end, four 14-unit items make a list 60 high.
const std::vector<std::string> kChannels = {"world", "guild", "party", "whisper"};

// GoogleTest builds a new fixture for each test, so the record of picks starts empty and no popup
// carries over from another test.
class PopupListTest : public controls_test::ControlsFixture {
 protected:
  // The callback is attached before the popup is returned, so a value the test sets afterwards
  // would be recorded too if setting it called onChange.
  UIPopupList* Make(engine::Vector3 at, std::vector<std::string> items = kChannels) {
    UIPopupList* popup = controls_test::Popup(panel->gameObject(), atlas, font, "channel", at, std::move(items));
    popup->onChange = [this](const std::string& value) { told.push_back(value); };
    return popup;
  }
  // Press and release are both queued before the one frame runs, so a call is a whole keystroke
  // and costs a single frame.
  void Press(KeyCode key) {
    Input::Inject(InputEvent::Key(key, true));
    Input::Inject(InputEvent::Key(key, false));
    Frame();
  }
  // The list's panel's top left corner and its shown height, in the root's units.
  std::vector<float> Placed(const UIPopupList* popup) {
    // The position is read from the parent of the list's panel, since the panel's own transform
    // moves when the list scrolls.
    const engine::Transform& list = popup->listPanel()->transform().parent()[0];
    // The background's collider gives the shown height, which for a cut list is less than the
    // height of its items.
    const auto* background = list.Find("background")->gameObject()->GetComponent<uikit::UICollider>();
    // Rounding to hundredths lets the tests compare whole vectors for equality despite float
    // error.
    auto units = [](float v) { return std::round(v * 100) / 100; };
    return {units(list.localPosition.x), units(list.localPosition.y), units(background->size.y)};
  }
  // The middle of item `index` of a list that opened below a popup at `y`.
  static float ItemBelow(float y, int index) { return y - 10 - 2 - 14 * index - 7.0f; }

  std::shared_ptr<uikit::BitmapFont> font = text_test::Blocks();
  // Values passed to onChange, in order, from every popup that Make built.
  std::vector<std::string> told;
};

TEST_F(PopupListTest, AClickOpensTheListBelowAndAClickOnAnItemPicksIt) {
  UIPopupList* popup = Make({});
  popup->SetValue("world");
  Frame();
  EXPECT_EQ(popup->label.get()->text(), "world");
  EXPECT_TRUE(told.empty()) << "the starting value is told to nobody";
  Click(0, 0);
  ASSERT_TRUE(popup->isOpen());
  EXPECT_EQ(Placed(popup), (std::vector<float>{-50, -10, 60})) << "below the box, as wide, four items high";
  EXPECT_EQ(popup->highlighted(), 0) << "the value's item";
  EXPECT_GT(popup->listPanel()->depth(), panel->depth()) << "over the screen";
  // Item 1 is centred at 0 - 10 - 2 - 14 - 7 = -33: half the box, the padding, one item above it
  // and half an item.
  MouseTo(10, ItemBelow(0, 1));
  EXPECT_EQ(popup->highlighted(), 1) << "the item under the mouse";
  Click(10, ItemBelow(0, 2));
  EXPECT_FALSE(popup->isOpen());
  EXPECT_EQ(popup->value(), "party");
  EXPECT_EQ(popup->label.get()->text(), "party");
  EXPECT_EQ(told, std::vector<std::string>{"party"});
}

TEST_F(PopupListTest, KeysMoveTheHighlightPickAndClose) {
  UIPopupList* popup = Make({});
  Frame();
  Click(0, 0);
  // With no value there is no item to start from, so the first Down lands on item 0 and the second
  // on item 1, "guild".
  EXPECT_EQ(popup->highlighted(), -1) << "no value yet";
  Press(KeyCode::DownArrow);
  Press(KeyCode::DownArrow);
  Press(KeyCode::Return);
  EXPECT_EQ(popup->value(), "guild");
  EXPECT_FALSE(popup->isOpen());
  Frames(10);
  Click(0, 0);
  Press(KeyCode::UpArrow);
  Press(KeyCode::UpArrow);
  EXPECT_EQ(popup->highlighted(), 0) << "up from the value's item, and no further than the first";
  Press(KeyCode::Escape);
  EXPECT_FALSE(popup->isOpen());
  EXPECT_EQ(told, std::vector<std::string>{"guild"}) << "closed without a pick";
}

TEST_F(PopupListTest, TheListGoesWhereThereIsRoomOnTheScreen) {
  struct Case {
    const char* what;
    engine::Vector3 at;
    UIPopupList::Position position;
    std::vector<float> placed;
  };
  // The screen ends at 640 and 360 units from its centre. At y -330 a list below would run from
  // -340 to -400, so it goes above: the box's top is -320 and 60 more gives -260. Forced below a
  // box at -320, it starts at -330 and has 30 units left. At x 600 a list 100 wide would end at
  // 650, so its left edge moves to 540.
  const std::vector<Case> cases = {
      {"near the bottom: above", {0, -330, 0}, UIPopupList::Position::Auto, {-50, -260, 60}},
      {"near the top: below", {0, 330, 0}, UIPopupList::Position::Auto, {-50, 320, 60}},
      {"asked for above", {0, 0, 0}, UIPopupList::Position::Above, {-50, 70, 60}},
      {"asked for below where it cannot fit: cut", {0, -320, 0}, UIPopupList::Position::Below, {-50, -330, 30}},
      {"near the right edge: moved left", {600, 0, 0}, UIPopupList::Position::Auto, {540, -10, 60}},
      {"near the left edge: moved right", {-620, 0, 0}, UIPopupList::Position::Auto, {-640, -10, 60}},
  };
  for (const Case& c : cases) {
    UIPopupList* popup = Make(c.at);
    popup->position = c.position;
    Frame();
    popup->Open();
    ASSERT_TRUE(popup->isOpen()) << c.what;
    EXPECT_EQ(Placed(popup), c.placed) << c.what;
    // The cases share one panel, so each popup is destroyed and a frame run before the next is
    // made.
    engine::GameObject::Destroy(popup->gameObject());
    Frame();
  }
}

TEST_F(PopupListTest, AListLongerThanTheScreenIsCutAndScrollsAfterTheKeys) {
  std::vector<std::string> many;
  for (int i = 0; i < 60; ++i) many.push_back("item");
  UIPopupList* popup = Make({}, many);
  Frame();
  Click(0, 0);
  // The list starts at -10 and the screen ends at -360, which leaves 350 of the 844 units that
  // sixty items and the padding need.
  EXPECT_EQ(Placed(popup)[2], 350) << "down to the screen's bottom edge";
  EXPECT_EQ(popup->listPanel()->clipping(), uikit::UIPanel::Clipping::SoftClip);
  // The highlight starts at -1, so forty presses end on item 39.
  for (int i = 0; i < 40; ++i) Press(KeyCode::DownArrow);
  EXPECT_EQ(popup->highlighted(), 39);
  // Item 39's bottom (14 * 40 + 2 below the top) is the shown region's: scrolled up by 562 - 350.
  EXPECT_FLOAT_EQ(popup->listPanel()->transform().localPosition.y, 212);
  Click(10, -340 - 10 + 14 / 2.0f);  // the item right above the screen's bottom edge
  // All the items have the same text, so this shows that a click on the scrolled list makes a
  // pick, not which item it hit.
  EXPECT_EQ(told, std::vector<std::string>{"item"});
}

TEST_F(PopupListTest, AClickElsewhereOrOnTheBoxAgainCloses) {
  UIPopupList* popup = Make({});
  Frame();
  Click(0, 0);
  Click(0, -11);  // between the background's top edge and the first item: the list stays
  EXPECT_TRUE(popup->isOpen());
  // This point is outside both the box and the list, which spans y -10 to -70.
  Click(300, 300);
  EXPECT_FALSE(popup->isOpen());
  Frames(10);
  Click(0, 0);
  ASSERT_TRUE(popup->isOpen());
  Frames(10);
  Click(0, 0);
  EXPECT_FALSE(popup->isOpen());
  EXPECT_TRUE(told.empty());
}

TEST_F(PopupListTest, AListReadFromATemplateHasItsItemsAndValue) {
  Holmfast::RegisterHostClasses();
  // The label is given by object name and refers to the child declared further down. The template
  // names no assets, so the lookup argument is empty.
  auto authored = engine::ReadObjectTemplate(R"({"name": "quality", "layer": 5, "components": [
      {"type": "UISprite", "fields": {"width": 100, "height": 20}}, {"type": "UICollider"},
      {"type": "UIPopupList", "fields": {"items": ["low", "high"], "value": "high",
                                         "label": {"object": "label", "type": "UILabel"}}}],
    "children": [{"name": "label", "layer": 5, "components": [{"type": "UILabel", "fields": {"width": 90, "height": 10}}]}]})",
                                               {});
  engine::GameObject* copy = engine::GameObject::Instantiate(*authored, &panel->transform());
  auto* quality = copy->GetComponent<UIPopupList>();
  // The template gives the label no font, so the copy gets one before its first frame.
  quality->label.get()->SetFont(font);
  Frame();
  EXPECT_EQ(quality->label.get()->text(), "high");
  Click(0, 0);
  Click(0, ItemBelow(0, 0));
  EXPECT_EQ(quality->value(), "low");
}

}  // namespace
