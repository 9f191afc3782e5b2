/*
 * Moves a panel's content by drags, momentum and a spring, each of them ending in MoveRelative.
 * Press and Drag take in what the pointer does, and LateUpdate carries the motion on, frame by
 * frame. ConstrainOffset tells how far the content is from where it belongs, zero meaning in
 * place; dragging, releasing and springing all ask it. While pressed, only drags move the content;
 * afterwards springing_ goes before momentum_.
 */
#include "uikit/layout/UIScrollView.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "uikit/UIPanel.h"
#include "uikit/input/UICamera.h"

namespace uikit {
namespace {

float LengthOf(engine::Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

UIPanel* UIScrollView::panel() const { return GetComponent<UIPanel>(); }

UIBounds UIScrollView::bounds() const { return UIBounds::OfWidgets(transform(), *gameObject()); }

engine::Vector3 UIScrollView::ConstrainOffset() const {
  const UIPanel* p = panel();
  const UIBounds b = bounds();
  if (!p || b.empty) return {};
  // Read below as a centre (x, y) and a size (z, w).
  engine::Vector4 r = p->finalClipRegion();
  if (p->clipping() == UIPanel::Clipping::SoftClip) {
    // The soft edge lies on both sides, so it is taken off twice.
    r.z -= p->clipSoftness().x * 2;
    r.w -= p->clipSoftness().y * 2;
  }
  const float minX = r.x - r.z / 2, maxX = r.x + r.z / 2, minY = r.y - r.w / 2, maxY = r.y + r.w / 2;
  engine::Vector3 offset;
  // Larger content moves only to close a gap at an edge. In a region from -100 to 100, content
  // from -130 to 90 gets an offset of 10, and content from -150 to 150 gets none.
  if (b.size().x <= maxX - minX)
    offset.x = minX - b.min.x;
  else if (b.min.x > minX)
    offset.x = minX - b.min.x;
  else if (b.max.x < maxX)
    offset.x = maxX - b.max.x;
  if (b.size().y <= maxY - minY)
    offset.y = maxY - b.max.y;
  else if (b.max.y < maxY)
    offset.y = maxY - b.max.y;
  else if (b.min.y > minY)
    offset.y = minY - b.min.y;
  // Without this the spring would move the content along the locked axis.
  return Restricted(offset);
}

engine::Vector3 UIScrollView::Restricted(engine::Vector3 delta) const {
  if (movement == Movement::Horizontal) delta.y = 0;
  if (movement == Movement::Vertical) delta.x = 0;
  delta.z = 0;
  return delta;
}

void UIScrollView::MoveRelative(engine::Vector3 delta) {
  transform().localPosition = transform().localPosition + delta;
  if (UIPanel* p = panel()) {
    const engine::Vector2 o = p->clipOffset();
    p->SetClipOffset({o.x - delta.x, o.y - delta.y});
  }
}

void UIScrollView::Press(bool pressed) {
  pressed_ = pressed;
  if (pressed) {
    // A new press catches moving content, whether it glides or springs.
    momentum_ = {};
    springing_ = false;
  } else if (restrictWithinPanel && dragEffect == DragEffect::MomentumAndSpring) {
    // Released past an edge, the spring takes over and the momentum is dropped; inside the region
    // the momentum stays for LateUpdate.
    springing_ = LengthOf(ConstrainOffset()) > 0.001f;
    if (springing_) momentum_ = {};
  }
  if (dragEffect == DragEffect::None) momentum_ = {};
}

void UIScrollView::Drag(engine::Vector2 screenDelta) {
  UICamera* camera = UICamera::current();
  if (!camera || !pressed_) return;
  const engine::Vector2 now = UICamera::currentTouch() ? UICamera::currentTouch()->position : UICamera::lastTouchPosition();
  const engine::Vector2 before{now.x - screenDelta.x, now.y - screenDelta.y};
  const engine::Transform* parent = transform().parent();
  auto toLocal = [&](engine::Vector3 world) { return parent ? parent->InverseTransformPoint(world) : world; };
  engine::Vector3 delta = Restricted(toLocal(camera->ScreenToWorld(now)) - toLocal(camera->ScreenToWorld(before)));
  // Past the edges the content follows at half the pace.
  if (restrictWithinPanel && LengthOf(ConstrainOffset()) > 0.001f) delta = delta * 0.5f;
  MoveRelative(delta);
  const float dt = engine::Engine::Current().unscaledDeltaTime();
  // Averages the old momentum with this move's speed, so that one uneven frame does not decide the
  // throw. From rest, steady moves of 10 units in 0.02 seconds give 250, then 375, nearing 500.
  // The test of dt avoids a division by zero.
  if (dragEffect != DragEffect::None && dt > 0) momentum_ = momentum_ * 0.5f + delta * (0.5f / dt);
  draggedThisFrame_ = true;
}

void UIScrollView::LateUpdate() {
  const float dt = engine::Engine::Current().unscaledDeltaTime();
  if (pressed_) {
    // A pointer held still loses the momentum of its last move.
    if (!draggedThisFrame_) momentum_ = momentum_ * std::exp(-dampenStrength * 2 * dt);
    draggedThisFrame_ = false;
    return;
  }
  if (springing_) {
    const engine::Vector3 offset = ConstrainOffset();
    if (LengthOf(offset) < 0.01f) {
      // The last step covers the whole remainder, as the shares taken below would never quite
      // arrive.
      MoveRelative(offset);
      springing_ = false;
    } else {
      // Takes a share of the remaining distance that depends on the time passed: strength 13 and
      // 0.02 seconds give about 23 percent. Two short frames thus cover as much as one long one.
      MoveRelative(offset * (1 - std::exp(-springStrength * dt)));
    }
    return;
  }
  if (LengthOf(momentum_) < 1) {
    momentum_ = {};
    return;
  }
  MoveRelative(momentum_ * dt);
  momentum_ = momentum_ * std::exp(-dampenStrength * dt);
  // Momentum that carries the content past an edge ends in a spring back.
  if (restrictWithinPanel && dragEffect == DragEffect::MomentumAndSpring && LengthOf(ConstrainOffset()) > 0.001f) {
    momentum_ = momentum_ * 0.5f;
    // Has to be decided in this frame: in the next, the check for slow momentum above would stop
    // the content where it is.
    if (LengthOf(momentum_) < 1) springing_ = true;
  }
}

// Searched anew at each event, beginning with the own object, so an item moved to another view
// drags that one.
UIScrollView* UIDragScrollView::scrollView() const {
  for (const engine::Transform* t = &transform(); t; t = t->parent())
    if (auto* view = t->gameObject()->GetComponent<UIScrollView>()) return view;
  return nullptr;
}

void UIDragScrollView::OnPress(bool pressed) {
  if (UIScrollView* view = scrollView()) view->Press(pressed);
}

void UIDragScrollView::OnDrag(engine::Vector2 delta) {
  if (UIScrollView* view = scrollView()) view->Drag(delta);
}

}  // namespace uikit
