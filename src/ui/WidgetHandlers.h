#pragma once
// What scripts register on widgets: click lists on sprites, textures,
// labels and buttons; a long press with its own callbacks on the first
// three; hold-to-repeat lists on sprites; long-press and release lists on
// buttons; links of labels. Each widget carries its handlers as its
// toolkit extension, made the first time a script asks for them.
//
// `current()` (one per widget class and client) is the widget whose click
// or release lists run; while it is set, clicks and releases of every
// widget of the class are ignored, also those a handler synthesises.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ClientContext.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/reflect/Variant.h"
#include "ui/EventHandlers.h"
#include "uikit/UIExtension.h"
#include "uikit/UISprite.h"
#include "uikit/UITexture.h"
#include "uikit/input/UIButton.h"
#include "uikit/text/UILabel.h"

namespace Holmfast {

// The current client's widget of class W whose lists run.
template <class W>
struct HandledWidget {
  W* value = nullptr;
};
template <class W>
W*& Handled() {
  return engine::ClientContext::Current().Get<HandledWidget<W>>().value;
}

// The click list every one of the four widgets has.
class ClickHandlers {
 public:
  EventHandlerList onClick;
  EventHandlerMap funcMap;

  void AddClick(engine::CallablePtr func, std::vector<engine::Variant> args);
  void RemoveClick(const engine::CallablePtr& func);
  void RemoveAllClick();
  // Own click registrations replaced by the target's: its keys (a sprite's
  // press keys too) and its click entries, shared, not copied.
  void CopyClickFuncs(const ClickHandlers* target);

  // The handlers of whichever of the four widgets `component` is, made on
  // first use; nullptr for any other component.
  static ClickHandlers* Of(engine::Component* component);

 protected:
  ClickHandlers(engine::Component& owner, const char* duplicate, const char* missing)
      : owner_(owner), duplicate_(duplicate), missing_(missing) {}
  ~ClickHandlers() = default;
  const std::string& name() const;

  engine::Component& owner_;
  const char* duplicate_;
  const char* missing_;
};

// Sprites, textures and labels: a press callback, and a long press that
// runs its action after `longPressTime` real seconds held and swallows the
// click that follows.
class PressHandlers : public ClickHandlers, public uikit::UIExtension {
 public:
  std::function<void(bool)> onPress;
  float longPressTime = 0.5f;
  std::function<void(engine::Variant)> onLongPressTrigger;
  engine::Variant onLongPressTriggerParam;
  std::function<void(engine::Variant)> onLongPressOver;
  engine::Variant onLongPressOverParam;
  bool isSkipNextClick = false;
  engine::RoutineId longPressWait = 0;  // 0: none pending

  void OnPress(bool pressed) override;

 protected:
  using ClickHandlers::ClickHandlers;

  // The click list, unless a widget of the class is being handled, the
  // widget is off, or a long press swallowed this click.
  template <class W>
  void RunClick(W*& current, W& widget) {
    if (current || !owner_.enabled() || isSkipNextClick) return;
    current = &widget;
    Execute(onClick);
    current = nullptr;
  }

 private:
  engine::Routine LongPress(float seconds, std::function<void(engine::Variant)> action, engine::Variant param);
};

class SpriteHandlers final : public PressHandlers {
 public:
  static uikit::UISprite*& current() { return Handled<uikit::UISprite>(); }
  // Made by Of, which hands them to the widget.
  explicit SpriteHandlers(uikit::UISprite& sprite);
  static SpriteHandlers& Of(uikit::UISprite& sprite);

  // Repeat handlers: at the hold threshold, then every interval held.
  EventHandlerList _onPress;
  // Once per press, at the hold threshold.
  EventHandlerList _onPressDown;
  // At the release of a press that reached the threshold.
  EventHandlerList _onPressUp;
  bool _isPress = false;
  bool _startPressedLogic = false;
  float _pressCount = 0;
  float _startLogicCount = 0;
  float _startPressedLogicTime = 0;
  float _pressCallFuncInterval = 0;
  // Where the pointer was on the first held frame; zero: not yet taken.
  engine::Vector3 _pressDownPos;

  void AddPress(engine::CallablePtr func, std::vector<engine::Variant> args);
  void AddPressDown(engine::CallablePtr func, std::vector<engine::Variant> args);
  void AddPressUp(engine::CallablePtr func, std::vector<engine::Variant> args);

  void OnPress(bool pressed) override;
  void OnClick() override { RunClick(current(), sprite_); }
  // The hold: counted while the pointer stays where the press began.
  void Update() override;

 private:
  uikit::UISprite& sprite_;
};

class TextureHandlers final : public PressHandlers {
 public:
  static uikit::UITexture*& current() { return Handled<uikit::UITexture>(); }
  // Made by Of, which hands them to the widget.
  explicit TextureHandlers(uikit::UITexture& texture);
  static TextureHandlers& Of(uikit::UITexture& texture);

  void OnClick() override { RunClick(current(), texture_); }

 private:
  uikit::UITexture& texture_;
};

class LabelHandlers final : public PressHandlers {
 public:
  static uikit::UILabel*& current() { return Handled<uikit::UILabel>(); }
  // Made by Of, which hands them to the widget.
  explicit LabelHandlers(uikit::UILabel& label);
  static LabelHandlers& Of(uikit::UILabel& label);

  // Takes the link's target; without it the scripts' game.onClickUrl does.
  std::function<void(std::string)> onClickUrl;

  bool useUrl() const { return useUrl_; }
  // On: clicks look for a link under the touch first, and the label's
  // object takes the pointer (a collider the widget's size).
  void SetUseUrl(bool on);

  // A link under the last touch, else the click list.
  void OnClick() override;

 private:
  uikit::UILabel& label_;
  bool useUrl_ = false;
};

// Buttons: a long press after `_pressTime` seconds held within 20 pixels
// of where it began, and a list for every release; the click still runs.
class ButtonHandlers final : public ClickHandlers, public uikit::UIExtension {
 public:
  static uikit::UIButton*& current() { return Handled<uikit::UIButton>(); }
  // Made by Of, which hands them to the widget.
  explicit ButtonHandlers(uikit::UIButton& button);
  static ButtonHandlers& Of(uikit::UIButton& button);

  EventHandlerList onPressDownClick;
  EventHandlerMap onPressDownfuncMap;
  EventHandlerList onPressUpClick;
  EventHandlerMap onPressUpfuncMap;
  bool _isPress = false;
  bool _isPressed = false;  // this press's long press fired or was cancelled
  engine::Vector3 _pressDownPosition{-1, -1, -1};
  float _pressTimeCount = 0;
  float _pressTime = 1.0f;

  void AddPressDownClick(engine::CallablePtr func, std::vector<engine::Variant> args);
  void RemovePressDownClick(const engine::CallablePtr& func);
  void RemoveAllPressDownClick();
  void AddPressUpClick(engine::CallablePtr func, std::vector<engine::Variant> args);
  void RemovePressUpClick(const engine::CallablePtr& func);
  void RemoveAllPressUpClick();

  void OnPress(bool pressed) override;
  void OnClick() override;
  void Update() override;

 private:
  // The component on, the button enabled, and its collider there and on.
  bool Enabled() const;
  uikit::UIButton& button_;
};

// The pointer in screen pixels, as the UI camera last saw it.
engine::Vector3 PointerPosition();

}  // namespace Holmfast
