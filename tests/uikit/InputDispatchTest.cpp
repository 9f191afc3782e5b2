// The UI camera's dispatch, driven by injected mouse and touch input frame
// by frame: which object an event reaches, and which events a gesture makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/reflect/Variant.h"
#include "lua/LuaState.h"
#include "startup/Bindings.h"
#include "uikit/input/UIButton.h"
#include "uikit/input/UIEventListener.h"

namespace {

using engine::InputEvent;
using Events = std::vector<std::string>;

// Positions given to the input helpers are UI units from the middle of the screen. TakeEvents
// hands over the log and empties it, so each check sees only what happened since the one before.
class InputDispatch : public ui_test::UiFixture {};

TEST_F(InputDispatch, AClickGoesToTheWidgetDrawnOnTop) {
  // Overlapping at the origin; what is drawn on top decides: the panel's depth first, then the widget's.
  struct Case {
    std::string name;
    // "lower" is panel a and "upper" is panel b, in the order they are made; neither name says
    // which one wins. In the last case a wins with panel depth 5 against 0, although b's widget
    // depth is 10 against 0.
    int lowerPanelDepth, lowerWidgetDepth, upperPanelDepth, upperWidgetDepth;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"higher widget depth in one panel", 0, 1, 0, 2, "b"},
      {"lower widget depth in one panel", 0, 3, 0, 2, "a"},
      {"the higher panel beats a higher widget depth", 5, 0, 0, 10, "a"},
  };
  for (const Case& c : cases) {
    engine::GameObject* panelA = Child(root, "panel a");
    engine::GameObject* panelB = Child(root, "panel b");
    panelA->AddComponent<uikit::UIPanel>()->SetDepth(c.lowerPanelDepth);
    panelB->AddComponent<uikit::UIPanel>()->SetDepth(c.upperPanelDepth);
    Button(panelA, "a", c.lowerWidgetDepth, {0, 0, 0});
    Button(panelB, "b", c.upperWidgetDepth, {20, 20, 0});
    Frame();
    // (10, 10) lies on both buttons, which are only 20 apart each way, so depth alone decides.
    // Just one of them may log events: the button underneath gets nothing.
    Tap(10, 10);
    EXPECT_EQ(TakeEvents(), (Events{c.expected + ":press", c.expected + ":release", c.expected + ":click"})) << c.name;
    engine::GameObject::Destroy(panelA);
    engine::GameObject::Destroy(panelB);
    // Lets a frame pass after the panels are destroyed, then drops whatever was logged, so that
    // the next case starts with neither old buttons nor old events.
    Frame();
    TakeEvents();
  }
}

TEST_F(InputDispatch, AClickInAClippedAwayPartGoesNowhere) {
  // The panel shows 100x100 around its centre; the button reaches out to 100 each way.
  panel->SetClipping(uikit::UIPanel::Clipping::SoftClip);
  // Centre and size, so x runs from -50 to 50. The button reaches x = 100: a tap at 80 is on the
  // button but clipped, while one at 40 is on its visible part.
  panel->SetClipRange({0, 0, 100, 100});
  Button(panel->gameObject(), "wide", 1, {0, 0, 0}, 200, 200);
  Frame();
  Tap(80, 0);
  EXPECT_EQ(TakeEvents(), Events{}) << "outside the clip region";
  Tap(40, 0);
  EXPECT_EQ(TakeEvents(), (Events{"wide:press", "wide:release", "wide:click"})) << "inside it";
  // A scroll view moves the panel and the offset the other way: the region stays on the screen.
  panel->transform().localPosition = {60, 0, 0};
  // The region's centre is now 60 - 60 = 0, so it still spans -50 to 50, while the button has
  // moved with the panel to -40 to 160. The tap at 80 is therefore over the button and still
  // clipped. If the offset were ignored, the region would span 10 to 110 and the tap would land.
  panel->SetClipOffset({-60, 0});
  Frame();
  Tap(80, 0);
  EXPECT_EQ(TakeEvents(), Events{}) << "the region stays where it was";
}

TEST_F(InputDispatch, ADragPastTheThresholdIsNoClick) {
  Button(panel->gameObject(), "b", 1, {0, 0, 0});
  Frame();
  MouseButton(true, 0, 0);
  MouseTo(3, 0);  // within the mouse's 4 pixels
  MouseButton(false, 3, 0);
  // The mouse left over the button hovers it once released.
  EXPECT_EQ(TakeEvents(), (Events{"b:press", "b:release", "b:click", "b:hover"})) << "a small wobble is still a click";

  MouseButton(true, 0, 0);
  MouseTo(3, 0);
  // The first move past the threshold raises both dragstart and a drag, and the next move raises
  // the second drag. The move to 3 before it raised nothing. Once dragging, the release ends in
  // dragend instead of a click.
  MouseTo(10, 0);
  MouseTo(20, 0);
  MouseButton(false, 20, 0);
  EXPECT_EQ(TakeEvents(), (Events{"b:press", "b:dragstart", "b:drag", "b:drag", "b:release", "b:dragend"}));
  // The middle of the 1280-wide screen is 640, so x = 20 in the UI is 640 + 20.
  EXPECT_EQ(uikit::UICamera::lastTouchPosition().x, 660) << "screen pixels of the release";
}

TEST_F(InputDispatch, TouchesClickAndDragWithTheirOwnThreshold) {
  Button(panel->gameObject(), "b", 1, {0, 0, 0});
  Frame();
  Touch(InputEvent::Type::TouchDown, 0, 0);
  Touch(InputEvent::Type::TouchMove, 30, 0);  // within a touch's 40 pixels
  Touch(InputEvent::Type::TouchUp, 30, 0);
  EXPECT_EQ(TakeEvents(), (Events{"b:press", "b:release", "b:click"}));
  Touch(InputEvent::Type::TouchDown, 0, 0);
  Touch(InputEvent::Type::TouchMove, 45, 0);
  Touch(InputEvent::Type::TouchUp, 45, 0);
  EXPECT_EQ(TakeEvents(), (Events{"b:press", "b:dragstart", "b:drag", "b:release", "b:dragend"}));
  // Released elsewhere without dragging (a cancelled touch): no click either.
  Touch(InputEvent::Type::TouchDown, 0, 0);
  // The touch has not moved, so the drag threshold plays no part here: the cancel itself withholds
  // the click, yet the button still gets its release and is not left pressed.
  Touch(InputEvent::Type::TouchCancel, 0, 0);
  EXPECT_EQ(TakeEvents(), (Events{"b:press", "b:release"}));
}

TEST_F(InputDispatch, TwoQuickClicksAreADoubleClick) {
  Button(panel->gameObject(), "b", 1, {0, 0, 0});
  Frame();
  Click(0, 0);
  Click(0, 0);  // two frames later: within 0.25 seconds
  // The second click raises its own click before the double, so a handler for both sees both.
  // Hover comes once, after the first release, because the mouse then stays over the button.
  EXPECT_EQ(TakeEvents(),
            (Events{"b:press", "b:release", "b:click", "b:hover", "b:press", "b:release", "b:click", "b:double"}));
  // At 30 frames a second, ten frames are 0.33 seconds, past the 0.25 limit.
  Frames(10);  // a third of a second
  Click(0, 0);
  EXPECT_EQ(TakeEvents(), (Events{"b:press", "b:release", "b:click"})) << "too late for a double click";
}

// Logs selection changes into the fixture's event log.
struct SelectionLog : engine::Component, uikit::UIEventReceiver {
  // Borrowed, not owned. OnSelect uses it unchecked, so it must be set before the object can be
  // selected.
  std::vector<std::string>* log = nullptr;
  void OnSelect(bool selected) override { log->push_back(gameObject()->name() + (selected ? ":select" : ":deselect")); }
};

TEST_F(InputDispatch, APressSelectsWhatItWentDownOn) {
  for (const char* name : {"a", "b"})
    Button(panel->gameObject(), name, 1, {name[0] == 'a' ? -100.0f : 100.0f, 0, 0})
        ->gameObject()
        ->AddComponent<SelectionLog>()
        ->log = &events;
  Frame();
  // The buttons log their presses and clicks into the same list, so those are filtered out.
  // "deselect" ends in "select" too, so the one test keeps both kinds.
  auto selections = [&] {
    Events kept;
    for (const std::string& e : TakeEvents())
      if (e.ends_with("select")) kept.push_back(e);
    return kept;
  };
  Tap(-100, 0);
  EXPECT_EQ(selections(), Events{"a:select"});
  Tap(-100, 0);
  EXPECT_EQ(selections(), Events{}) << "pressed again, it stays selected";
  Tap(100, 0);
  // The old object is told before the new one, so two objects never both believe they are
  // selected.
  EXPECT_EQ(selections(), (Events{"a:deselect", "b:select"}));
  EXPECT_EQ(uikit::UICamera::selectedObject()->name(), "b");
  Tap(0, 200);
  EXPECT_EQ(selections(), Events{"b:deselect"}) << "a press on nothing selects nothing";
  EXPECT_EQ(uikit::UICamera::selectedObject(), nullptr);
  // The test runs no frame before the check, so OnSelect has to be raised by the call itself,
  // without any input.
  uikit::UICamera::SetSelectedObject(engine::GameObject::Find("ui/panel/a"));
  EXPECT_EQ(selections(), Events{"a:select"}) << "selected from code";
}

TEST_F(InputDispatch, TheMouseHoversWhatItIsOver) {
  Button(panel->gameObject(), "a", 1, {-100, 0, 0});
  Button(panel->gameObject(), "b", 1, {100, 0, 0});
  Frame();
  MouseTo(-100, 0);
  MouseTo(-90, 0);
  EXPECT_EQ(TakeEvents(), Events{"a:hover"}) << "once while it stays over it";
  MouseTo(100, 0);
  // The object left is told first, then the one entered.
  EXPECT_EQ(TakeEvents(), (Events{"a:unhover", "b:hover"}));
  EXPECT_EQ(uikit::UICamera::hoveredObject()->name(), "b");
  MouseTo(0, 300);
  EXPECT_EQ(TakeEvents(), Events{"b:unhover"});
}

TEST_F(InputDispatch, ListenersCallFunctionsFromCodeAndFromScripts) {
  uikit::UISprite* b = Button(panel->gameObject(), "b", 1, {0, 0, 0});
  Frame();
  std::vector<std::string> calls;
  auto* listener = uikit::UIEventListener::Get(b->gameObject());
  EXPECT_EQ(uikit::UIEventListener::Get(b->gameObject()), listener) << "one listener per object";
  // These functions hold references to calls, and onPress stays attached through the script's part
  // below, so calls has to outlive all the input in this test.
  listener->onPress = [&](engine::GameObject* o, bool down) { calls.push_back(o->name() + (down ? " down" : " up")); };
  listener->onClick = [&](engine::GameObject* o) { calls.push_back(o->name() + " clicked"); };
  Click(0, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"b down", "b up", "b clicked"}));

  Holmfast::RegisterHostClasses();
  lua::State lua;
  ASSERT_TRUE(lua.DoString(R"(
    clicks = {}
    local listener = UIEventListener.Get(Engine.GameObject.Find("b"))
    listener.onClick = function(go) clicks[#clicks + 1] = go.name end
    listener.onDrag = function(go, delta) dragged = delta.x end
  )"));
  // Moves of 10 and then 20 pixels: dragged is overwritten each time and ends at 20. The script's
  // onClick has replaced the one set from code, as Get returns the same listener, and it counts
  // only the Click that follows the drag.
  MouseButton(true, 0, 0);
  MouseTo(10, 0);
  MouseTo(30, 0);
  MouseButton(false, 30, 0);
  Click(0, 0);
  std::vector<engine::Variant> result;
  // clicks and dragged are globals in the script, which is why this second chunk can read them.
  // The assertion stops the test before results that are not there would be indexed.
  ASSERT_TRUE(lua.DoString("return #clicks, clicks[1], dragged", "check", &result));
  EXPECT_EQ(result[0].AsInteger(), 1) << "the drag was no click";
  EXPECT_EQ(result[1].AsString(), "b");
  EXPECT_EQ(result[2].AsNumber(), 20) << "the last drag's screen pixels";
}

TEST_F(InputDispatch, AButtonTweensItsStateColoursAndIgnoresThePointerWhenDisabled) {
  uikit::UISprite* sprite = Button(panel->gameObject(), "b", 1, {0, 0, 0});
  auto* button = sprite->gameObject()->AddComponent<uikit::UIButton>();
  button->hoverSprite = "box hover";
  Frame();
  MouseTo(0, 0);
  EXPECT_NE(sprite->color(), button->hover) << "a tween, not a jump";
  // Eight frames at 30 a second are about 0.27 seconds, enough for each 0.2 second tween to finish
  // before its colour is compared exactly.
  Frames(8);  // past the 0.2 seconds
  EXPECT_EQ(sprite->color(), button->hover);
  EXPECT_EQ(sprite->spriteName(), "box hover");
  EXPECT_EQ(button->state(), uikit::UIButton::State::Hover);
  MouseButton(true, 0, 0);
  Frames(8);
  EXPECT_EQ(sprite->color(), button->pressed);
  MouseButton(false, 0, 0);
  Frames(8);
  EXPECT_EQ(button->state(), uikit::UIButton::State::Hover) << "released under the mouse";
  MouseTo(0, 300);
  Frames(8);
  EXPECT_EQ(sprite->color(), engine::Color::White());
  EXPECT_EQ(sprite->spriteName(), "box");

  button->SetIsEnabled(false);
  Frames(8);
  EXPECT_EQ(sprite->color(), button->disabledColor);
  // Drops the events of the enabled phase, so the last check covers only what reached the disabled
  // button.
  TakeEvents();
  MouseTo(0, 0);
  Click(0, 0);
  Frames(8);
  EXPECT_EQ(sprite->color(), button->disabledColor) << "no hover or press colour";
  // Being disabled stops the button's own reactions, not the dispatch: other receivers on the
  // object still get every event. Hover comes first here because the mouse moved over the button
  // before it was pressed.
  EXPECT_EQ(TakeEvents(), (Events{"b:hover", "b:press", "b:release", "b:click"})) << "the collider still catches it";
}

}  // namespace
