// Handler lists on widgets, driven by injected input frame by frame
// (30 frames a second on the manual clock).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/reflect/Callable.h"
#include "engine/reflect/Variant.h"
#include "host/Facade.h"
#include "host/Names.h"
#include "lua/LuaState.h"
#include "script/LuaManager.h"
#include "script/ScriptBundles.h"
#include "startup/Bindings.h"
#include "startup/StartUpCommand.h"
#include "support/TempDir.h"
#include "ui/WidgetHandlers.h"
#include "uikit/TextFixtures.h"
#include "uikit/input/UIButton.h"
#include "uikit/input/UICollider.h"
#include "uikit/input/UIEventListener.h"
#include "uikit/text/UILabel.h"
#include "uikit/UITexture.h"
#include "uikit/UiFixture.h"
#include "engine/core/Component.h"

namespace {

using Holmfast::ButtonHandlers;
using Holmfast::LabelHandlers;
using Holmfast::SpriteHandlers;
using Holmfast::TextureHandlers;
using engine::Variant;

// Fixture for handler lists: recorders registered on a widget append to calls when input reaches
// them, and a test drains that log after each step to compare names, arguments and order. The
// recorders hold a pointer to the fixture, so they must not run after it is gone.
class WidgetHandlers : public ui_test::UiFixture {
 protected:
  // A function that writes `name` and its arguments into `calls`.
  engine::CallablePtr Recorder(const std::string& name) {
    // The name is captured by value because the callable outlives this call. Arguments that are
    // not strings are read as integers: "a" and 2 passed to f are logged as "f a 2".
    return engine::MakeCallable([this, name](std::span<const Variant> args) {
      std::string call = name;
      for (const Variant& a : args) call += " " + (a.isString() ? a.AsString() : std::to_string(a.AsInteger()));
      calls.push_back(call);
      return std::vector<Variant>{};
    });
  }
  std::vector<std::string> TakeCalls() {
    // Swapping leaves calls empty, so the next check sees only what ran since this one.
    std::vector<std::string> taken;
    taken.swap(calls);
    return taken;
  }
  void Press(float x = 0, float y = 0) { MouseButton(true, x, y); }
  void Release(float x = 0, float y = 0) { MouseButton(false, x, y); }

  std::vector<std::string> calls;
};

TEST_F(WidgetHandlers, AClickRunsTheListInOrderWithTheExtraArguments) {
  auto& h = SpriteHandlers::Of(*Button(panel->gameObject(), "b", 1, {}));
  auto f = Recorder("f"), g = Recorder("g");
  h.AddClick(f, {Variant("a"), Variant(2)});
  h.AddClick(g, {});
  Frame();
  Click(0, 0);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"f a 2", "g"}));
  // The current widget is set back to null once the dispatch is over.
  EXPECT_EQ(SpriteHandlers::current(), nullptr);
}

TEST_F(WidgetHandlers, ADuplicateKeepsTheFirstArgumentsAndAMissingRemovalWarns) {
  auto& h = SpriteHandlers::Of(*Button(panel->gameObject(), "b", 1, {}));
  auto f = Recorder("f"), g = Recorder("g");
  h.AddClick(f, {Variant("first")});
  // The same callable counts as a duplicate even with other arguments: the second entry is
  // dropped, not merged, and the list stays at one.
  h.AddClick(f, {Variant("second")});
  EXPECT_TRUE(Logged(engine::LogType::Warning, "添加事件重复 sprite name:b "));
  EXPECT_EQ(h.onClick.size(), 1u);
  h.RemoveClick(g);
  EXPECT_TRUE(Logged(engine::LogType::Warning, "删除事件不存在 sprite name:b "));
  // The press lists share the click map.
  h.AddPress(f, {});
  // One warning each for the repeated click, the missing removal and this press, which is refused
  // because f already has its key in the shared map.
  EXPECT_EQ(Messages(engine::LogType::Warning).size(), 3u);
  EXPECT_TRUE(h._onPress.empty());
  Frame();
  Click(0, 0);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"f first"}));
}

TEST_F(WidgetHandlers, TheSharedMapOfASpriteAndItsCopies) {
  auto& h = SpriteHandlers::Of(*Button(panel->gameObject(), "b", 1, {}));
  auto f = Recorder("f"), p = Recorder("p");
  // Adding to the press list also enters the function's key in funcMap, the map the click list
  // uses.
  h.AddPress(p, {});
  h.RemoveClick(p);  // finds the key: the press entry stays
  EXPECT_EQ(h._onPress.size(), 1u);
  EXPECT_TRUE(h.funcMap.empty());
  h.AddPress(p, {});  // the key is free again: a second entry
  EXPECT_EQ(h._onPress.size(), 2u);

  auto& copy = TextureHandlers::Of(*Child(panel->gameObject(), "t")->AddComponent<uikit::UITexture>());
  h.AddClick(f, {});
  // The copy takes the whole map but only the click list, so it holds two keys, p and f, and a
  // single click entry.
  copy.CopyClickFuncs(&h);
  EXPECT_EQ(copy.funcMap.size(), 2u) << "the press key comes along";
  ASSERT_EQ(copy.onClick.size(), 1u);
  EXPECT_EQ(copy.onClick[0], h.onClick[0]) << "shared, not copied";
  // Refused although p is in no click list of the copy: the key that came along with the map is
  // enough to count as a duplicate.
  copy.AddClick(p, {});
  EXPECT_TRUE(Logged(engine::LogType::Warning, "添加事件重复 texture name:t "));
  // Clears the click list and the whole map, press keys included, but leaves the two press entries
  // in place.
  h.RemoveAllClick();
  EXPECT_TRUE(h.funcMap.empty());
  EXPECT_TRUE(h.onClick.empty());
  EXPECT_EQ(h._onPress.size(), 2u);
}

TEST_F(WidgetHandlers, AHandlerRemovingItselfLetsTheRestOfTheListRun) {
  auto& h = SpriteHandlers::Of(*Button(panel->gameObject(), "b", 1, {}));
  engine::CallablePtr self;
  // self is captured by reference because it gets its value only after the lambda is made; by
  // value the lambda would hold an empty pointer and remove nothing of its own.
  self = engine::MakeCallable([&](std::span<const Variant>) {
    calls.push_back("self");
    h.RemoveClick(self);
    return std::vector<Variant>{};
  });
  auto failing = engine::MakeCallable([&](std::span<const Variant>) -> std::vector<Variant> {
    calls.push_back("failing");
    // The exception must end up in the log and not leave the dispatch, or "b" behind it would miss
    // its turn.
    throw std::runtime_error("broken handler");
  });
  h.AddClick(Recorder("a"), {});
  h.AddClick(self, {});
  h.AddClick(failing, {});
  h.AddClick(Recorder("b"), {});
  Frame();
  Click(0, 0);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"a", "self", "failing", "b"}));
  EXPECT_TRUE(Logged(engine::LogType::Error, "broken handler"));
  Click(0, 0);
  // The removal holds from the next click on, while a handler that threw stays registered.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"a", "failing", "b"}));
}

TEST_F(WidgetHandlers, AHoldRepeatsWhileThePointerStaysAndReleasesAfterTheThreshold) {
  auto& h = SpriteHandlers::Of(*Button(panel->gameObject(), "b", 1, {}));
  // Short times keep the test to a few frames: at 30 frames a second the hold starts after 6
  // frames, and the repeat interval is 3 frames long.
  h._startPressedLogicTime = 0.2f;
  h._pressCallFuncInterval = 0.1f;
  h.AddPressDown(Recorder("down"), {});
  h.AddPress(Recorder("repeat"), {});
  h.AddPressUp(Recorder("up"), {});
  h.AddClick(Recorder("click"), {});
  Frame();
  Press();  // the first held frame takes the position and counts
  std::vector<int> repeatsAt;
  for (int frame = 1; frame <= 12; ++frame) {
    // The log is read before the frame is run, so the first pass sees what the press itself caused
    // and the number equals the held frames so far, the press frame included.
    for (const std::string& c : TakeCalls())
      if (c == "repeat") repeatsAt.push_back(frame);
    Frame();
  }
  // 0.2 s held at frame 6; then every 0.1 s (3 frames, plus one to pass the interval in floats).
  EXPECT_EQ(repeatsAt.front(), 6);
  // A lower bound, since float rounding decides whether a repeat comes one frame earlier or later.
  EXPECT_GE(repeatsAt.size(), 2u);
  Release();
  const auto last = TakeCalls();
  // The last frame of the loop was not drained and may have left a repeat in the log, so the
  // entries are counted instead of comparing the whole list.
  EXPECT_EQ(std::count(last.begin(), last.end(), "up"), 1);
  EXPECT_EQ(last.back(), "click") << "a hold suppresses no click";
  // The release resets the hold, so the next press counts from zero.
  EXPECT_FALSE(h._isPress);
  EXPECT_EQ(h._pressCount, 0);
}

TEST_F(WidgetHandlers, AHoldThatMovesStopsCountingAndSkipsTheReleaseList) {
  auto& h = SpriteHandlers::Of(*Button(panel->gameObject(), "b", 1, {}));
  h._startPressedLogicTime = 1.0f;
  h.AddPressDown(Recorder("down"), {});
  h.AddPressUp(Recorder("up"), {});
  Frame();
  Press();
  // With the press frame this makes 15 frames at 30 a second, half of the 1 s threshold.
  Frames(14);     // 0.5 s
  MouseTo(5, 0);  // below the drag threshold: still a press
  // Two more seconds: had the count gone on after the move, it would have passed 1 and run the
  // down list.
  Frames(60);
  // The count stands near the 0.5 s reached before the move; the margin allows for one more frame
  // and rounding.
  EXPECT_LT(h._pressCount, 0.6f);
  Release(5, 0);
  EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(WidgetHandlers, ALongPressSwallowsTheClickAndTheReleaseActionRunsAlways) {
  // The texture sits on the same object as the button's sprite and gets its pointer events through
  // that object.
  auto& h = TextureHandlers::Of(*Button(panel->gameObject(), "b", 1, {})->gameObject()->AddComponent<uikit::UITexture>());
  h.AddClick(Recorder("click"), {});
  h.onLongPressTrigger = [&](Variant p) { calls.push_back("long " + p.AsString()); };
  h.onLongPressTriggerParam = Variant("t");
  h.onLongPressOver = [&](Variant p) { calls.push_back("over " + p.AsString()); };
  h.onLongPressOverParam = Variant("o");
  h.onPress = [&](bool down) { calls.push_back(down ? "press" : "release"); };
  Frame();

  Press();
  Frames(10);  // 0.33 s: short of 0.5
  Release();
  // The over action follows the release even when the long press did not trigger, and the click
  // comes last.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"press", "release", "over o", "click"}));

  Press();
  Frames(16);  // past 0.5 s
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"press", "long t"}));
  EXPECT_TRUE(h.isSkipNextClick);
  // A zero handle means that no wait is pending any more, so holding on cannot trigger a second
  // time.
  EXPECT_EQ(h.longPressWait, 0u);
  Release();
  // No click here: the flag set by the trigger swallowed it.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"release", "over o"}));
  Click(0, 0);  // the next press clears the flag
  EXPECT_EQ(TakeCalls().back(), "click");
}

// Fixture with one button whose click, long-press and release lists each hold a recorder. Tests
// that add functions of their own have to count these entries too.
class ButtonLongPress : public WidgetHandlers {
 protected:
  ButtonLongPress() {
    button = Button(panel->gameObject(), "b", 1, {})->gameObject()->AddComponent<uikit::UIButton>();
    auto& h = ButtonHandlers::Of(*button);
    h.AddClick(Recorder("click"), {});
    h.AddPressDownClick(Recorder("long"), {});
    h.AddPressUpClick(Recorder("up"), {});
    Frame();
  }
  uikit::UIButton* button = nullptr;
};

TEST_F(ButtonLongPress, FiresOnceOnTheFirstFrameThatStartsPastTheThreshold) {
  auto& h = ButtonHandlers::Of(*button);
  h._pressTime = 0.25f;
  // Eighths of a second add up exactly: the press frame holds 0.125.
  engine::Input::Inject(engine::InputEvent::MouseButton(0, true, ScreenAt(0, 0)));
  // The event is injected directly, so that this frame, which handles the press, has the chosen
  // length.
  Frame(0.125);
  int firedAt = 0;
  // Stops at the first logged call, which leaves the number of the frame that fired, or 0 if none
  // did.
  for (int frame = 1; frame <= 10 && !firedAt; ++frame) {
    Frame(0.125);
    if (!calls.empty()) firedAt = frame;
  }
  // The held time is compared before the frame's own time is added, and must be greater than the
  // threshold. The frames start with 0.125, 0.25 and 0.375, so the third is the first to pass
  // 0.25.
  EXPECT_EQ(firedAt, 3) << "the second frame starts with exactly 0.25: not yet";
  // Holding on for 30 more frames must not add a second "long".
  Frames(30);
  Release();
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"long", "up", "click"}));
}

TEST_F(ButtonLongPress, MovingMoreThanTwentyPixelsCancelsIt) {
  Press();
  // One pixel past the limit of 20. The release list still runs, since it does not depend on the
  // long press having fired.
  MouseTo(21, 0);  // a drag: no click either
  Frames(60);
  Release(21, 0);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"up"}));
}

TEST_F(ButtonLongPress, RemovingTheLongPressEntryLeavesTheClickOfTheSameFunction) {
  auto& h = ButtonHandlers::Of(*button);
  auto f = Recorder("f");
  h.AddClick(f, {});
  // No duplicate here: the long-press list does not share its keys with the click list, so f can
  // be in both.
  h.AddPressDownClick(f, {Variant("long")});
  h.RemovePressDownClick(f);
  // What remains is the fixture's own recorder; the click list keeps its recorder and f.
  EXPECT_EQ(h.onPressDownClick.size(), 1u);
  EXPECT_EQ(h.onClick.size(), 2u);
  h.RemovePressDownClick(f);
  EXPECT_TRUE(Logged(engine::LogType::Warning, "删除长按按下事件不存在 button name:b "));
  // The fixture keeps no pointer to its recorder, so the callable is taken from the list entry to
  // register the very same one again.
  h.AddPressUpClick(h.onPressUpClick[0]->func, {});
  EXPECT_TRUE(Logged(engine::LogType::Warning, "添加长按抬起事件重复 button name:b "));
}

TEST_F(WidgetHandlers, ALabelLinkGoesToItsCallbackAndBesideItToTheClickList) {
  auto* label = Child(panel->gameObject(), "l")->AddComponent<uikit::UILabel>();
  label->SetFont(text_test::Blocks());
  label->SetFontSize(10);
  label->SetOverflowMethod(uikit::UILabel::Overflow::ResizeFreely);
  label->SetText("[url=shop]aaaa[/url]bbbbbbbb");  // 12 letters of 6: x from -36 to 36
  auto& h = LabelHandlers::Of(*label);
  h.AddClick(Recorder("click"), {});
  Frame();
  // The text is centred, so the link's four letters cover x from -36 to -12: -30 hits the link and
  // 20 hits the plain letters.
  Click(-30, 0);
  EXPECT_TRUE(TakeCalls().empty()) << "no collider yet: the label takes no pointer";

  // Turning links on gives the label the collider it needs to receive the pointer.
  h.SetUseUrl(true);
  EXPECT_NE(label->GetComponent<uikit::UICollider>(), nullptr);
  h.onClickUrl = [&](std::string url) { calls.push_back("url " + url); };
  Frame();
  Click(-30, 0);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"url shop"})) << "a link ends the click there";
  Click(20, 0);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"click"}));
  h.SetUseUrl(false);
  // With links off the same spot is ordinary text. The click still arrives, so the label goes on
  // taking the pointer.
  Click(-30, 0);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"click"}));
}

// Without onClickUrl, a link goes to the running scripts' game.onClickUrl.
TEST_F(WidgetHandlers, ALinkWithoutItsCallbackCallsTheScriptsGameOnClickUrl) {
  // A small application on disk: a version file and one packed script, enough for the start-up to
  // reach game.Main.
  testing_support::TempDir dir;
  dir.Write("app/StreamingAssets/version.json", "{\"version\":\"1.0.0\"}\n");
  dir.Write("src/game.lua", R"(
game = {}
function game.Main() started = true end
function game.onClickUrl(target) clicked = (clicked or "") .. target end
)");
  Holmfast::ScriptBundles::Pack(dir / "src", dir / "app/StreamingAssets/lua");
  engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
  engine::Application::SetFolders(dir / "app", dir / "data", dir / "app/StreamingAssets");
  engine::GameObject::Create("GameManager")->AddComponent<Holmfast::Main>();
  auto eval = [](const std::string& expression) -> std::string {
    // The manager is looked up on each call because it and its Lua state come up during start-up;
    // until then the answer is "no state", which lets the wait below poll from the first frame.
    auto* manager = Holmfast::AppFacade::Instance().GetManager<Holmfast::LuaManager>(Holmfast::ManagerName::Lua);
    std::vector<Variant> results;
    if (!manager || !manager->lua() || !manager->lua()->DoString("return tostring(" + expression + ")", "eval", &results))
      return "no state";
    return results[0].AsString();
  };
  // game.Main sets started, so this waits until game.onClickUrl is defined as well, for at most
  // 600 frames.
  ASSERT_TRUE(FramesUntil([&] { return eval("started") == "true"; }, 600));

  auto* label = Child(panel->gameObject(), "l")->AddComponent<uikit::UILabel>();
  label->SetFont(text_test::Blocks());
  label->SetFontSize(10);
  label->SetOverflowMethod(uikit::UILabel::Overflow::ResizeFreely);
  label->SetText("[url=shop]aaaa[/url]bbbbbbbb");
  auto& h = LabelHandlers::Of(*label);
  h.SetUseUrl(true);
  h.AddClick(Recorder("click"), {});
  Frame();
  Click(-30, 0);
  // The script appends each target to clicked, so a second call would read "shopshop".
  EXPECT_EQ(eval("clicked"), "shop");
  EXPECT_TRUE(TakeCalls().empty()) << "the link ends the click";
}

TEST_F(WidgetHandlers, ScriptsRegisterWithExtraArgumentsAndUtilAddClick) {
  Button(panel->gameObject(), "b", 1, {})->gameObject()->AddComponent<uikit::UIButton>();
  Frame();
  // The classes are registered before the state is made, so that the script finds them by name.
  Holmfast::RegisterHostClasses();
  lua::State lua;
  ASSERT_TRUE(lua.DoString(R"(
    calls = {}
    local go = Engine.GameObject.Find("b")
    local sprite = go:GetComponent("UISprite")
    local function record(a, b) calls[#calls + 1] = tostring(a) .. "," .. tostring(b) end
    sprite:AddClick(record, "x", 7)
    sprite:AddClick(record, "again")
    local button = go:GetComponent("UIButton")
    button._pressTime = 0.25
    button:AddPressUpClick(function() calls[#calls + 1] = "up" end)
    local function listened() calls[#calls + 1] = "listener" end
    Holmfast.Util.AddClick(go, listened)
    Holmfast.Util.AddClick(go, listened)
    local list = sprite.onClick
    firstArg, count = list[1].args[1], #list
    button.onClick = list  -- the same entries, now also the button's
  )")) << testing::PrintToString(Messages(engine::LogType::Error));
  // A short click: "up" runs on release although the long press never fired. "x,7" comes twice,
  // from the sprite and from the button that shares its entries, and the listener twice because
  // Util.AddClick takes duplicates.
  Click(0, 0);
  std::vector<Variant> result;
  ASSERT_TRUE(lua.DoString("return table.concat(calls, ';'), UISprite.current, firstArg, count", "check", &result));
  EXPECT_EQ(result[0].AsString(), "up;x,7;x,7;listener;listener");
  EXPECT_EQ(result[2].AsString(), "x");
  EXPECT_EQ(result[3].AsInteger(), 1);
  // Read outside a dispatch, the current sprite reaches Lua as nil.
  EXPECT_TRUE(result[1].isNil());
  EXPECT_TRUE(Logged(engine::LogType::Warning, "添加事件重复 sprite name:b "));
  // Read back from C++ to show that the script wrote to the handlers' own field, not to a copy.
  EXPECT_FLOAT_EQ(ButtonHandlers::Of(*engine::GameObject::Find("b")->GetComponent<uikit::UIButton>())._pressTime, 0.25f);
}

// funcMap is the registry the duplicate check reads: the entries the list
// holds, and cleared by a script, the same function registers again.
TEST_F(WidgetHandlers, ScriptsReadAndReplaceTheRegistryOfFunctions) {
  Button(panel->gameObject(), "b", 1, {});
  Frame();
  Holmfast::RegisterHostClasses();
  lua::State lua;
  // The second call of next returns nil, which shows that the map holds one entry. Assigning an
  // empty table clears the map and not the list, so the list keeps "first" and grows to two.
  ASSERT_TRUE(lua.DoString(R"(
    local sprite = Engine.GameObject.Find("b"):GetComponent("UISprite")
    local function record() end
    sprite:AddClick(record, "first")
    local key, entry = next(sprite.funcMap)
    sameEntry = entry.args[1] == "first" and type(key) == "number" and next(sprite.funcMap, key) == nil
    sprite.funcMap = {}
    emptied = next(sprite.funcMap) == nil
    sprite:AddClick(record, "second")
    listed = #sprite.onClick
  )")) << testing::PrintToString(Messages(engine::LogType::Error));
  std::vector<Variant> result;
  ASSERT_TRUE(lua.DoString("return sameEntry, emptied, listed", "check", &result));
  EXPECT_TRUE(result[0].AsBool());
  EXPECT_TRUE(result[1].AsBool());
  EXPECT_EQ(result[2].AsInteger(), 2) << "registered again once the registry forgot it";
  EXPECT_FALSE(Logged(engine::LogType::Warning, "添加事件重复 sprite name:b "));
}

}  // namespace
