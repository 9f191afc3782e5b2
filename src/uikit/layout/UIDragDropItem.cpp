/*
 * Turns the pointer's drag events into three steps: OnDragStart decides whether a drag counts,
 * OnDrag converts the pointer's movement into a local move, and OnDragEnd passes on the object
 * under the pointer. dragging_ ties them together, so that after a refused start the other two do
 * nothing. The default hooks keep the old parent in parent_ as the place to return to.
 */
#include "uikit/layout/UIDragDropItem.h"

#include <cmath>

#include "engine/core/ClientContext.h"
#include "uikit/UIWidget.h"
#include "uikit/input/UICamera.h"
#include "uikit/input/UICollider.h"
#include "uikit/layout/UIGrid.h"
#include "uikit/layout/UITable.h"

namespace uikit {
namespace {

// Held by the ClientContext, so each context has a root of its own.
struct DragRoot {
  engine::Transform* value = nullptr;
};

engine::Transform*& Root() { return engine::ClientContext::Current().Get<DragRoot>().value; }

// Widgets below a moved transform look for their panel again.
void PanelsChanged(engine::GameObject& object) {
  std::vector<UIWidget*> widgets;
  object.GetComponentsInChildren<UIWidget>(widgets);
  for (UIWidget* widget : widgets) widget->ParentHasChanged();
}

}  // namespace

engine::Transform* UIDragDropRoot::root() { return Root(); }
void UIDragDropRoot::OnEnable() { Root() = &transform(); }
void UIDragDropRoot::OnDisable() {
  // Only the root in use clears the slot: if A is enabled and then B, disabling A leaves B in
  // place.
  if (Root() == &transform()) Root() = nullptr;
}

void UIDragDropItem::OnDragStart() {
  const UICamera::Touch* touch = UICamera::currentTouch();
  if (touch && restriction != Restriction::None) {
    const bool horizontal = std::abs(touch->totalDelta.x) > std::abs(touch->totalDelta.y);
    // With Horizontal, a total movement of (10, 3) starts the drag and (3, 10) does not; equal
    // amounts count as vertical.
    if (horizontal != (restriction == Restriction::Horizontal)) return;
  }
  dragging_ = true;
  OnDragDropStart();
}

void UIDragDropItem::OnDrag(engine::Vector2 delta) {
  UICamera* camera = UICamera::current();
  const UICamera::Touch* touch = UICamera::currentTouch();
  if (!dragging_ || !camera || !touch) return;
  const engine::Vector2 now = touch->position, before{now.x - delta.x, now.y - delta.y};
  const engine::Transform* parent = transform().parent();
  auto toLocal = [&](engine::Vector3 world) { return parent ? parent->InverseTransformPoint(world) : world; };
  // Converting both positions and subtracting cancels the parent's own position and leaves a move
  // in its units.
  OnDragDropMove(toLocal(camera->ScreenToWorld(now)) - toLocal(camera->ScreenToWorld(before)));
}

void UIDragDropItem::OnDragEnd() {
  if (!dragging_) return;
  dragging_ = false;
  const UICamera::Touch* touch = UICamera::currentTouch();
  OnDragDropRelease(touch ? touch->current.get() : nullptr);
}

void UIDragDropItem::OnDragDropStart() {
  parent_ = transform().parent();
  if (auto* collider = GetComponent<UICollider>()) collider->SetEnabled(false);
  if (engine::Transform* root = UIDragDropRoot::root()) {
    transform().SetParent(root, true);
    PanelsChanged(*gameObject());
  }
  // Once a root has taken the item, the grid or table it left closes the gap.
  Relayout(parent_);
}

void UIDragDropItem::OnDragDropMove(engine::Vector3 delta) {
  transform().localPosition = transform().localPosition + delta;
}

void UIDragDropItem::OnDragDropRelease(engine::GameObject* surface) {
  if (auto* collider = GetComponent<UICollider>()) collider->SetEnabled(true);
  engine::Transform* target = parent_;
  // The nearest container at or above the surface wins, so a drop on something inside a container
  // counts too; without one, target stays the old parent.
  for (engine::Transform* t = surface ? &surface->transform() : nullptr; t; t = t->parent())
    if (auto* container = t->gameObject()->GetComponent<UIDragDropContainer>()) {
      target = container->reparentTarget ? &container->reparentTarget->transform() : t;
      break;
    }
  transform().SetParent(target, true);
  PanelsChanged(*gameObject());
  // Comes after SetParent, so that the layout counts the item among the children.
  Relayout(target);
}

void UIDragDropItem::Relayout(engine::Transform* parent) const {
  if (!parent) return;
  if (auto* grid = parent->gameObject()->GetComponent<UIGrid>()) grid->Reposition();
  if (auto* table = parent->gameObject()->GetComponent<UITable>()) table->Reposition();
}

}  // namespace uikit
