/*
 * Sets the value from the pointer on press and drag, through FractionAt and Change, so onChange
 * hears it.
 */
#include "uikit/controls/UISlider.h"

#include "uikit/input/UICamera.h"

namespace uikit {

void UISlider::FollowPointer() {
  if (const UICamera::Touch* touch = UICamera::currentTouch()) Change(FractionAt(touch->position), true);
}

void UISlider::OnPress(bool pressed) {
  if (pressed) FollowPointer();
}

void UISlider::OnDrag(engine::Vector2) { FollowPointer(); }

}  // namespace uikit
