/*
 * Pointer events and the enabled flag choose a state, and SetState turns that state into a colour
 * tween and a sprite name on the target. The target's own colour and sprite are captured once
 * before the first change, because the normal state has to return to them. The hover flag is kept
 * apart from the state, so it is still known after a press or a disabled spell.
 */
#include "uikit/input/UIButton.h"

#include "uikit/UISprite.h"
#include "uikit/UITweener.h"
#include "uikit/input/UICamera.h"

namespace uikit {

engine::GameObject* UIButton::target() const {
  engine::GameObject* t = tweenTarget.get();
  return t ? t : gameObject();
}

// Runs once, from whichever comes first of Start, SetState and SetDefaultColor. Capturing after a
// tint would make the tint the normal colour.
void UIButton::TakeDefaults() {
  if (started_) return;
  started_ = true;
  if (auto* widget = target()->GetComponent<UIWidget>()) defaultColor_ = widget->color();
  if (auto* sprite = target()->GetComponent<UISprite>(); sprite && normalSprite.empty())
    normalSprite = sprite->spriteName();
}

void UIButton::Start() {
  TakeDefaults();
  if (!isEnabled_) SetState(State::Disabled, true);
}

engine::Color UIButton::defaultColor() const { return started_ ? defaultColor_ : engine::Color::White(); }

void UIButton::SetDefaultColor(engine::Color color) {
  TakeDefaults();
  defaultColor_ = color;
  // The other states show their own colours, so the new one appears when the button next returns
  // to Normal.
  if (state_ == State::Normal) SetState(State::Normal, true);
}

void UIButton::SetIsEnabled(bool enabled) {
  if (enabled == isEnabled_) return;
  isEnabled_ = enabled;
  // OnHover records the mouse even on a disabled button, so enabling it under the mouse goes
  // straight to Hover.
  SetState(enabled ? (hovered_ ? State::Hover : State::Normal) : State::Disabled, false);
}

void UIButton::SetState(State state, bool immediate) {
  TakeDefaults();
  state_ = state;
  // This table and the sprite table are indexed by State's values, so their order must follow the
  // enum.
  const engine::Color colours[] = {defaultColor_, hover, pressed, disabledColor};
  TweenColor::Begin(target(), immediate ? 0 : duration, colours[static_cast<int>(state)]);
  const std::string* sprites[] = {&normalSprite, &hoverSprite, &pressedSprite, &disabledSprite};
  // A state without a sprite falls back to the normal one; if that is empty too, the sprite is
  // left alone.
  const std::string& name = sprites[static_cast<int>(state)]->empty() ? normalSprite : *sprites[static_cast<int>(state)];
  if (auto* sprite = target()->GetComponent<UISprite>(); sprite && !name.empty()) sprite->SetSpriteName(name);
}

void UIButton::OnHover(bool over) {
  hovered_ = over;
  // While pressed, the hover is only remembered: the pressed look lasts until the release.
  if (isEnabled_ && state_ != State::Pressed) SetState(over ? State::Hover : State::Normal, false);
}

void UIButton::OnPress(bool isPressed) {
  ShowPress(isPressed);
  ExtendPress(isPressed);
}

void UIButton::ShowPress(bool isPressed) {
  if (!isEnabled_) return;
  if (isPressed) {
    SetState(State::Pressed, false);
    return;
  }
  // Released: hovering again if the mouse is still over it.
  hovered_ = UICamera::hoveredObject() == gameObject() ||
             (UICamera::currentTouch() && UICamera::currentTouch()->id == -1 &&
              UICamera::currentTouch()->current.get() == gameObject());
  SetState(hovered_ ? State::Hover : State::Normal, false);
}

void UIButton::OnDragEnd() {
  if (isEnabled_ && state_ == State::Pressed) SetState(State::Normal, false);
}

void UIButton::OnDisable() {
  // Before the defaults are captured there is no colour to restore, and a button that is not
  // enabled keeps its disabled look.
  if (started_ && isEnabled_ && state_ != State::Normal) {
    state_ = State::Normal;
    TweenColor::Begin(target(), 0, defaultColor_);
  }
}

}  // namespace uikit
