/*
 * Turns input on sprites, textures, labels and buttons into calls of the handlers that scripts
 * registered. Of finds a widget's handlers in its extension, or makes them there, and the Add
 * methods fill their lists. OnPress records the state of a press, Update measures the hold from it
 * for sprites and buttons, and OnClick runs the click list. A current() pointer for each widget
 * class is set around click and release lists and cleared after them, so a handler cannot re-enter
 * them.
 */
#include "ui/WidgetHandlers.h"

#include <cmath>
#include <memory>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "script/UtilBridge.h"
#include "ui/SamePosition.h"
#include "uikit/input/UICamera.h"
#include "uikit/input/UICollider.h"

namespace Holmfast {
namespace {

float Distance(engine::Vector3 a, engine::Vector3 b) {
  const engine::Vector3 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The widget's handlers, made and handed to it on first use.
template <class H, class W>
H& HandlersOf(W& widget) {
  // An extension of another type makes the cast yield null, and a new H is then set in its place.
  if (auto* handlers = dynamic_cast<H*>(widget.extension())) return *handlers;
  // SetExtension gives ownership to the widget; the raw pointer serves only for the returned
  // reference, which is valid while the widget keeps this extension.
  auto* handlers = new H(widget);
  widget.SetExtension(std::unique_ptr<uikit::UIExtension>(handlers));
  return *handlers;
}

}  // namespace

engine::Vector3 PointerPosition() {
  const engine::Vector2 p = uikit::UICamera::lastTouchPosition();
  // With z fixed at 0, distances between two pointer positions are plain screen distances.
  return {p.x, p.y, 0};
}

// ---- click lists ----

const std::string& ClickHandlers::name() const { return owner_.gameObject()->name(); }

void ClickHandlers::AddClick(engine::CallablePtr func, std::vector<engine::Variant> args) {
  AddHandler(onClick, funcMap, std::move(func), std::move(args), duplicate_, name());
}

void ClickHandlers::RemoveClick(const engine::CallablePtr& func) {
  RemoveHandler(onClick, funcMap, func.get(), missing_, name());
}

void ClickHandlers::RemoveAllClick() {
  funcMap.clear();
  onClick.clear();
}

void ClickHandlers::CopyClickFuncs(const ClickHandlers* target) {
  // Tested before the clearing, so a target that is none of the four widgets leaves the present
  // clicks in place.
  if (!target) return;
  RemoveAllClick();
  for (const auto& [key, entry] : target->funcMap) funcMap[key] = entry;
  onClick.insert(onClick.end(), target->onClick.begin(), target->onClick.end());
}

// A null component fails all four casts and gives nullptr as well.
ClickHandlers* ClickHandlers::Of(engine::Component* component) {
  if (auto* sprite = dynamic_cast<uikit::UISprite*>(component)) return &SpriteHandlers::Of(*sprite);
  if (auto* texture = dynamic_cast<uikit::UITexture*>(component)) return &TextureHandlers::Of(*texture);
  if (auto* label = dynamic_cast<uikit::UILabel*>(component)) return &LabelHandlers::Of(*label);
  if (auto* button = dynamic_cast<uikit::UIButton*>(component)) return &ButtonHandlers::Of(*button);
  return nullptr;
}

// ---- press and long press ----

void PressHandlers::OnPress(bool pressed) {
  if (onPress) onPress(pressed);
  if (pressed) {
    // A new press lifts the skip, so a long press swallows its own click and not that of the next
    // press.
    isSkipNextClick = false;
    if (onLongPressTrigger)
      longPressWait = owner_.StartRoutine(LongPress(longPressTime, onLongPressTrigger, onLongPressTriggerParam));
    return;
  }
  // Still pending means the release came before longPressTime. At the default 0.5, a press of 0.3
  // seconds is stopped here and its click still runs.
  if (longPressWait) {
    owner_.StopRoutine(longPressWait);
    longPressWait = 0;
  }
  // Runs on each release, whether or not the long press was reached.
  if (onLongPressOver) onLongPressOver(onLongPressOverParam);
}

// The parameters are copies held by the routine, so callbacks replaced during the wait affect the
// next press, not this one.
engine::Routine PressHandlers::LongPress(float seconds, std::function<void(engine::Variant)> action,
                                         engine::Variant param) {
  co_await engine::WaitRealtime(seconds);
  action(param);
  // Zero tells the release that nothing is left to stop; the flag after it makes RunClick return.
  longPressWait = 0;
  isSkipNextClick = true;
}

// ---- sprites ----

SpriteHandlers::SpriteHandlers(uikit::UISprite& sprite)
    : PressHandlers(sprite, "添加事件重复 sprite name:{0} ", "删除事件不存在 sprite name:{0} "), sprite_(sprite) {}

SpriteHandlers& SpriteHandlers::Of(uikit::UISprite& sprite) { return HandlersOf<SpriteHandlers>(sprite); }

// The three press lists share the sprite's one funcMap with the click list, whereas a button has a
// map for each list.
void SpriteHandlers::AddPress(engine::CallablePtr func, std::vector<engine::Variant> args) {
  AddHandler(_onPress, funcMap, std::move(func), std::move(args), duplicate_, name());
}
void SpriteHandlers::AddPressDown(engine::CallablePtr func, std::vector<engine::Variant> args) {
  AddHandler(_onPressDown, funcMap, std::move(func), std::move(args), duplicate_, name());
}
void SpriteHandlers::AddPressUp(engine::CallablePtr func, std::vector<engine::Variant> args) {
  AddHandler(_onPressUp, funcMap, std::move(func), std::move(args), duplicate_, name());
}

void SpriteHandlers::OnPress(bool pressed) {
  // Zero marks the start position as not taken, so the next hold records its own.
  if (!pressed) _pressDownPos = {};
  PressHandlers::OnPress(pressed);
  _isPress = pressed;
  // _isPress is stored before this test, so Update stops counting after a release even if the
  // sprite is off or another sprite's lists are running.
  if (current() || !owner_.enabled()) return;
  current() = &sprite_;
  if (!pressed) {
    // Must precede the resets below. With a threshold of 0.5, a hold counted to 0.3 runs nothing
    // here and one counted to 0.6 does; at the default 0 the test holds for any count.
    if (_pressCount >= _startPressedLogicTime) Execute(_onPressUp);
    _startPressedLogic = false;
    _pressCount = 0;
    _startLogicCount = 0;
  }
  current() = nullptr;
}

void SpriteHandlers::Update() {
  if (!owner_.enabled() || !_isPress) return;
  const engine::Vector3 pointer = PointerPosition();
  // The first held frame takes the position and already counts. A pointer that moved away only
  // pauses the count, which resumes if it returns.
  if (SamePosition(_pressDownPos, {}))
    _pressDownPos = pointer;
  else if (!SamePosition(pointer, _pressDownPos))
    return;
  _pressCount += engine::Time::deltaTime();
  // With threshold and interval both 0.5 and frames of 0.25 seconds, the second frame runs both
  // lists, and the repeat list runs again on the fourth and sixth.
  if (_startPressedLogic) {
    _startLogicCount += engine::Time::deltaTime();
    if (_startLogicCount >= _pressCallFuncInterval) {
      Execute(_onPress);
      _startLogicCount = 0;
    }
  } else if (_pressCount >= _startPressedLogicTime) {
    Execute(_onPressDown);
    Execute(_onPress);
    _startPressedLogic = true;
  }
}

// ---- textures and labels ----

TextureHandlers::TextureHandlers(uikit::UITexture& texture)
    : PressHandlers(texture, "添加事件重复 texture name:{0} ", "删除事件不存在 texture name:{0} "), texture_(texture) {}

TextureHandlers& TextureHandlers::Of(uikit::UITexture& texture) { return HandlersOf<TextureHandlers>(texture); }

LabelHandlers::LabelHandlers(uikit::UILabel& label)
    : PressHandlers(label, "添加事件重复 label name:{0} ", "删除事件不存在 label name:{0} "), label_(label) {}

LabelHandlers& LabelHandlers::Of(uikit::UILabel& label) { return HandlersOf<LabelHandlers>(label); }

void LabelHandlers::SetUseUrl(bool on) {
  // Switching off leaves an added collider in place, so the label still takes the pointer.
  useUrl_ = on;
  // The toolkit's collider without a size of its own follows the widget's rectangle.
  if (on && !label_.GetComponent<uikit::UICollider>()) label_.gameObject()->AddComponent<uikit::UICollider>();
}

void LabelHandlers::OnClick() {
  const uikit::UICamera* camera = uikit::UICamera::current();
  if (useUrl_ && camera) {
    const std::string url = label_.GetUrlAtPosition(camera->ScreenToWorld(uikit::UICamera::lastTouchPosition()));
    // A link ends the click here and the click list does not run; RunClick's tests apply only to
    // that list.
    if (!url.empty()) {
      if (onClickUrl)
        onClickUrl(url);
      else
        Util::CallMethod("game", "onClickUrl", {engine::Variant(url)});
      return;
    }
  }
  RunClick(current(), label_);
}

// ---- buttons ----

ButtonHandlers::ButtonHandlers(uikit::UIButton& button)
    : ClickHandlers(button, "添加事件重复 button name:{0} ", "删除事件不存在 button name:{0} "), button_(button) {}

ButtonHandlers& ButtonHandlers::Of(uikit::UIButton& button) { return HandlersOf<ButtonHandlers>(button); }

// Each button list has its own map, which keeps click, long-press and release registrations apart.
void ButtonHandlers::AddPressDownClick(engine::CallablePtr func, std::vector<engine::Variant> args) {
  AddHandler(onPressDownClick, onPressDownfuncMap, std::move(func), std::move(args),
             "添加长按按下事件重复 button name:{0} ", name());
}
void ButtonHandlers::RemovePressDownClick(const engine::CallablePtr& func) {
  RemoveHandler(onPressDownClick, onPressDownfuncMap, func.get(), "删除长按按下事件不存在 button name:{0} ", name());
}
void ButtonHandlers::RemoveAllPressDownClick() {
  onPressDownClick.clear();
  onPressDownfuncMap.clear();
}
void ButtonHandlers::AddPressUpClick(engine::CallablePtr func, std::vector<engine::Variant> args) {
  AddHandler(onPressUpClick, onPressUpfuncMap, std::move(func), std::move(args),
             "添加长按抬起事件重复 button name:{0} ", name());
}
void ButtonHandlers::RemovePressUpClick(const engine::CallablePtr& func) {
  RemoveHandler(onPressUpClick, onPressUpfuncMap, func.get(), "删除长按抬起事件不存在 button name:{0} ", name());
}
void ButtonHandlers::RemoveAllPressUpClick() {
  onPressUpClick.clear();
  onPressUpfuncMap.clear();
}

bool ButtonHandlers::Enabled() const {
  if (!button_.enabled() || !button_.isEnabled()) return false;
  const auto* collider = button_.GetComponent<uikit::UICollider>();
  return collider && collider->enabled();
}

void ButtonHandlers::OnPress(bool pressed) {
  if (current() || !Enabled()) return;
  current() = &button_;
  if (pressed) {
    _isPress = true;
    _pressDownPosition = PointerPosition();
    // Re-arms the long press, which Update lets happen once for each press.
    _isPressed = false;
  } else {
    Execute(onPressUpClick);
    // OnClick returns while _isPress is set, so the click ending a press runs only once this is
    // cleared.
    _isPress = false;
    _pressDownPosition = {-1, -1, -1};
    _pressTimeCount = 0;
  }
  current() = nullptr;
}

void ButtonHandlers::OnClick() {
  if (current() || !Enabled() || _isPress) return;
  current() = &button_;
  Execute(onClick);
  current() = nullptr;
}

void ButtonHandlers::Update() {
  if (!Enabled() || !_isPress || _isPressed) return;
  // Tested before this frame's time is added, and strictly: with _pressTime 1 and frames of 0.25
  // seconds, the fifth Update brings the count to 1.25 and the sixth runs the list.
  if (_pressTimeCount > _pressTime) {
    Execute(onPressDownClick);
    _pressTimeCount = 0;
    _isPressed = true;
    return;
  }
  _pressTimeCount += engine::Time::deltaTime();
  // From (100, 100), a pointer at (112, 116) is exactly 20 away and keeps counting, while (113,
  // 116) cancels. Moving back does not help, because _isPressed stops Update until the next press.
  if (Distance(PointerPosition(), _pressDownPosition) > 20.0f) {
    _pressTimeCount = 0;
    _isPressed = true;
  }
}

}  // namespace Holmfast
