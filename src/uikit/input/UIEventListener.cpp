/*
 * Passes each UI event on to the function stored for it, with the object itself as first argument;
 * an event whose function is empty does nothing. Get finds or adds the component that holds the
 * functions, so code asking for the same object shares one set, and setting a function replaces
 * the earlier one.
 */
#include "uikit/input/UIEventListener.h"

namespace uikit {

UIEventListener* UIEventListener::Get(engine::GameObject* object) {
  if (auto* listener = object->GetComponent<UIEventListener>()) return listener;
  return object->AddComponent<UIEventListener>();
}

// Copies: a function may replace itself while it runs.
void UIEventListener::OnPress(bool pressed) {
  if (auto f = onPress) f(gameObject(), pressed);
}
void UIEventListener::OnClick() {
  if (auto f = onClick) f(gameObject());
}
void UIEventListener::OnDoubleClick() {
  if (auto f = onDoubleClick) f(gameObject());
}
void UIEventListener::OnHover(bool over) {
  if (auto f = onHover) f(gameObject(), over);
}
void UIEventListener::OnDragStart() {
  if (auto f = onDragStart) f(gameObject());
}
void UIEventListener::OnDrag(engine::Vector2 delta) {
  if (auto f = onDrag) f(gameObject(), delta);
}
void UIEventListener::OnDragEnd() {
  if (auto f = onDragEnd) f(gameObject());
}
void UIEventListener::OnDrop(engine::GameObject* dragged) {
  if (auto f = onDrop) f(gameObject(), dragged);
}

}  // namespace uikit
