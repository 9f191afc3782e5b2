// Describes the script handlers of UISprite, UITexture, UILabel and
// UIButton, and Util.AddClick, to the class registry.
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/reflect/ClassRegistry.h"
#include "host/UtilPlatform.h"
#include "ui/HandlerBinding.h"
#include "ui/WidgetHandlers.h"
#include "uikit/input/UIEventListener.h"

namespace Holmfast {
namespace {

// The click registrations every one of the four widgets has.
template <class W, class H>
void BindClicks(engine::ClassDef<W>& c) {
  // The object arrives untyped, so the cast holds only if the definition passed in belongs to W.
  // H::Of makes missing handlers, so even reading one of the properties below creates them.
  FunctionWithArgs(c, "AddClick", [](void* self, engine::CallablePtr f, std::vector<engine::Variant> args) {
    H::Of(*static_cast<W*>(self)).AddClick(std::move(f), std::move(args));
  });
  c.Method("RemoveClick", [](W& w, engine::CallablePtr f) { H::Of(w).RemoveClick(f); });
  c.Method("RemoveAllClick", [](W& w) { H::Of(w).RemoveAllClick(); });
  // ClickHandlers::Of gives nullptr for a component that is none of the four widgets, and the copy
  // then changes nothing. Source and target may be of different classes, such as a label copying
  // from a button.
  c.Method("CopyClickFuncs", [](W& w, engine::Component* target) {
    H::Of(w).CopyClickFuncs(ClickHandlers::Of(target));
  });
  // Looked up at each access, so it belongs to the client current at that moment. A non-null
  // widget written outside a running handler holds off the click lists of this class until null is
  // written.
  c.StaticProperty("current", [] { return H::current(); }, [](W* w) { H::current() = w; });
  // The list itself, entries shared: a script may reorder or copy it.
  c.Property("onClick", [](W& w) { return H::Of(w).onClick; },
             [](W& w, EventHandlerList list) { H::Of(w).onClick = std::move(list); });
  // The registry of functions, keyed by function key, entries shared with the lists.
  c.Property("funcMap", [](W& w) { return H::Of(w).funcMap; },
             [](W& w, EventHandlerMap map) { H::Of(w).funcMap = std::move(map); });
}

// The press callback and the long press of sprites, textures and labels.
template <class W, class H>
void BindLongPress(engine::ClassDef<W>& c) {
  // A single callback, not a list: assigning replaces the earlier one, unlike AddClick.
  c.Property("onPress", [](W& w) { return H::Of(w).onPress; },
             [](W& w, std::function<void(bool)> f) { H::Of(w).onPress = std::move(f); });
  // Read when a press begins, so a change during a hold counts from the next press.
  c.Property("longPressTime", [](W& w) { return H::Of(w).longPressTime; },
             [](W& w, float seconds) { H::Of(w).longPressTime = seconds; });
  // Without a trigger no wait is started, so presses never turn into long presses and no click is
  // skipped.
  c.Property("onLongPressTrigger", [](W& w) { return H::Of(w).onLongPressTrigger; },
             [](W& w, std::function<void(engine::Variant)> f) { H::Of(w).onLongPressTrigger = std::move(f); });
  // Copied when the press begins, together with the trigger.
  c.Property("onLongPressTriggerParam", [](W& w) { return H::Of(w).onLongPressTriggerParam; },
             [](W& w, engine::Variant v) { H::Of(w).onLongPressTriggerParam = std::move(v); });
  c.Property("onLongPressOver", [](W& w) { return H::Of(w).onLongPressOver; },
             [](W& w, std::function<void(engine::Variant)> f) { H::Of(w).onLongPressOver = std::move(f); });
  // Read at the release, so a value set during the hold still reaches onLongPressOver.
  c.Property("onLongPressOverParam", [](W& w) { return H::Of(w).onLongPressOverParam; },
             [](W& w, engine::Variant v) { H::Of(w).onLongPressOverParam = std::move(v); });
}

}  // namespace

// All four widget classes get the click set. BindLongPress uses members of PressHandlers, so it
// fits sprites, textures and labels but would not compile for ButtonHandlers. What follows for
// each class is particular to it.
void RegisterWidgetHandlers(engine::ClassRegistry& registry) {
  auto& sprite = registry.Class<uikit::UISprite, uikit::UIWidget>("UISprite");
  BindClicks<uikit::UISprite, SpriteHandlers>(sprite);
  BindLongPress<uikit::UISprite, SpriteHandlers>(sprite);
  // The same function-with-arguments form as AddClick, feeding the list that repeats during a
  // hold.
  FunctionWithArgs(sprite, "AddPress", [](void* self, engine::CallablePtr f, std::vector<engine::Variant> args) {
    SpriteHandlers::Of(*static_cast<uikit::UISprite*>(self)).AddPress(std::move(f), std::move(args));
  });
  FunctionWithArgs(sprite, "AddPressDown", [](void* self, engine::CallablePtr f, std::vector<engine::Variant> args) {
    SpriteHandlers::Of(*static_cast<uikit::UISprite*>(self)).AddPressDown(std::move(f), std::move(args));
  });
  FunctionWithArgs(sprite, "AddPressUp", [](void* self, engine::CallablePtr f, std::vector<engine::Variant> args) {
    SpriteHandlers::Of(*static_cast<uikit::UISprite*>(self)).AddPressUp(std::move(f), std::move(args));
  });
  // Starts at 0, which makes the hold begin on the first Update that counts. Update reads it each
  // frame, so a change also affects a hold under way.
  sprite.Property("_startPressedLogicTime", [](uikit::UISprite& s) { return SpriteHandlers::Of(s)._startPressedLogicTime; },
                  [](uikit::UISprite& s, float t) { SpriteHandlers::Of(s)._startPressedLogicTime = t; });
  // At the initial 0 the repeat list runs on every counted frame once the hold has begun; 0.5
  // spaces the calls at least half a second apart.
  sprite.Property("_pressCallFuncInterval", [](uikit::UISprite& s) { return SpriteHandlers::Of(s)._pressCallFuncInterval; },
                  [](uikit::UISprite& s, float t) { SpriteHandlers::Of(s)._pressCallFuncInterval = t; });

  auto& texture = registry.Class<uikit::UITexture, uikit::UIWidget>("UITexture");
  BindClicks<uikit::UITexture, TextureHandlers>(texture);
  BindLongPress<uikit::UITexture, TextureHandlers>(texture);

  auto& label = registry.Class<uikit::UILabel, uikit::UIWidget>("UILabel");
  BindClicks<uikit::UILabel, LabelHandlers>(label);
  BindLongPress<uikit::UILabel, LabelHandlers>(label);
  // While set, it receives the link instead of the scripts' game.onClickUrl; assigning an empty
  // function brings that route back.
  label.Property("onClickUrl", [](uikit::UILabel& l) { return LabelHandlers::Of(l).onClickUrl; },
                 [](uikit::UILabel& l, std::function<void(std::string)> f) { LabelHandlers::Of(l).onClickUrl = std::move(f); });
  // Goes through SetUseUrl because switching on must also give the label a collider.
  label.Property("UseUrl", [](uikit::UILabel& l) { return LabelHandlers::Of(l).useUrl(); },
                 [](uikit::UILabel& l, bool on) { LabelHandlers::Of(l).SetUseUrl(on); });

  // Registered on Component, not UIWidget, so UIWidget's colour properties are not part of its
  // description.
  auto& button = registry.Class<uikit::UIButton, engine::Component>("UIButton");
  BindClicks<uikit::UIButton, ButtonHandlers>(button);
  // Registers for the long press, which Update runs during the hold; the release list further down
  // runs whether or not it was reached.
  FunctionWithArgs(button, "AddPressDownClick",
                   [](void* self, engine::CallablePtr f, std::vector<engine::Variant> args) {
                     ButtonHandlers::Of(*static_cast<uikit::UIButton*>(self)).AddPressDownClick(std::move(f), std::move(args));
                   });
  button.Method("RemovePressDownClick",
                [](uikit::UIButton& b, engine::CallablePtr f) { ButtonHandlers::Of(b).RemovePressDownClick(f); });
  button.Method("RemoveAllPressDownClick", [](uikit::UIButton& b) { ButtonHandlers::Of(b).RemoveAllPressDownClick(); });
  FunctionWithArgs(button, "AddPressUpClick",
                   [](void* self, engine::CallablePtr f, std::vector<engine::Variant> args) {
                     ButtonHandlers::Of(*static_cast<uikit::UIButton*>(self)).AddPressUpClick(std::move(f), std::move(args));
                   });
  button.Method("RemovePressUpClick",
                [](uikit::UIButton& b, engine::CallablePtr f) { ButtonHandlers::Of(b).RemovePressUpClick(f); });
  button.Method("RemoveAllPressUpClick", [](uikit::UIButton& b) { ButtonHandlers::Of(b).RemoveAllPressUpClick(); });
  // Assigning replaces the list alone; onPressDownfuncMap is left as it was.
  button.Property("onPressDownClick", [](uikit::UIButton& b) { return ButtonHandlers::Of(b).onPressDownClick; },
                  [](uikit::UIButton& b, EventHandlerList list) { ButtonHandlers::Of(b).onPressDownClick = std::move(list); });
  button.Property("onPressUpClick", [](uikit::UIButton& b) { return ButtonHandlers::Of(b).onPressUpClick; },
                  [](uikit::UIButton& b, EventHandlerList list) { ButtonHandlers::Of(b).onPressUpClick = std::move(list); });
  // In seconds, 1 by default, and compared each frame, so a change also applies to a press in
  // progress.
  button.Property("_pressTime", [](uikit::UIButton& b) { return ButtonHandlers::Of(b)._pressTime; },
                  [](uikit::UIButton& b, float t) { ButtonHandlers::Of(b)._pressTime = t; });

  // A call of the function with no arguments after the listener's others;
  // no duplicate check and no removal.
  auto& util = registry.Class<UtilClass>("Util", "Holmfast");
  util.Static("AddClick", [](engine::GameObject* go, engine::Variant luafuc) {
    uikit::UIEventListener* listener = uikit::UIEventListener::Get(go);
    // Without a listener the call does nothing and reports nothing.
    if (!listener) return;
    // The old callback is moved into the new one before the assignment, so each call adds a link
    // to a chain: functions added as first, second and third run in that order.
    listener->onClick = [earlier = std::move(listener->onClick), luafuc](engine::GameObject* object) {
      if (earlier) earlier(object);
      try {
        // The value is converted at each click, not on adding, so one that is not a function is
        // accepted here and logs an error when clicked, after the earlier callbacks have run.
        // Exceptions of other types are not caught here.
        engine::FromVariant<engine::CallablePtr>(luafuc)->Call({});
      } catch (const engine::ConversionError& e) {
        engine::Log::Error(e.what());
      }
    };
  });
}

}  // namespace Holmfast
