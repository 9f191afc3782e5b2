/*
 * Takes a dragged item out of its layout and puts it back on release, running one script callback
 * each at start, move and release. The start records the parent, nearest grid, sibling index and
 * local position, and the release restores from them, so it relies on a start having run. Pointer
 * input is off in between; scroll-view dragging returns one frame later than the pointer.
 */
#include "ui/MyUIDragDropItem.h"

#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "ui/WidgetHandlers.h"
#include "uikit/UITweener.h"
#include "uikit/UIWidget.h"
#include "uikit/input/UIButton.h"
#include "uikit/input/UICollider.h"
#include "uikit/layout/UIGrid.h"
#include "uikit/layout/UIScrollView.h"

namespace Holmfast {
namespace {

// A copy runs: the callback may replace or clear its own slot.
void Run(const std::optional<EventHandler>& handler) {
  if (!handler) return;
  const EventHandler running = *handler;
  running.Run();
}

// Widgets below a moved object look for their panel again.
void ParentChanged(engine::GameObject& object) {
  std::vector<uikit::UIWidget*> widgets;
  object.GetComponentsInChildren<uikit::UIWidget>(widgets, true);
  for (uikit::UIWidget* widget : widgets) widget->ParentHasChanged();
}

template <class T>
void Disable(engine::GameObject& object) {
  if (auto* c = object.GetComponent<T>()) c->SetEnabled(false);
}

}  // namespace

// There is one slot per event, not a list: registering again replaces the earlier function and its
// arguments.
void MyUIDragDropItem::RegionDragDropStartFunc(engine::CallablePtr funcStart, std::vector<engine::Variant> args) {
  _funcStart = EventHandler{std::move(funcStart), std::move(args)};
}
void MyUIDragDropItem::RegionDragDropMoveFunc(engine::CallablePtr funcDraging, std::vector<engine::Variant> args) {
  _funcDraging = EventHandler{std::move(funcDraging), std::move(args)};
}
void MyUIDragDropItem::RegionDragDropEndFunc(engine::CallablePtr func, std::vector<engine::Variant> args) {
  _func = EventHandler{std::move(func), std::move(args)};
}
void MyUIDragDropItem::DelEventFunc() {
  _func.reset();
  _funcStart.reset();
  _funcDraging.reset();
}

void MyUIDragDropItem::Start() {
  uikit::UIDragDropItem::Start();
  // Set after the base class's Start, so the item drags vertically whatever restriction it had
  // before.
  restriction = Restriction::Vertical;
}

void MyUIDragDropItem::SetTakesPointer(bool on) {
  if (auto* button = GetComponent<uikit::UIButton>())
    button->SetIsEnabled(on);
  else if (auto* collider = GetComponent<uikit::UICollider>())
    collider->SetEnabled(on);
}

void MyUIDragDropItem::OnDragDropStart() {
  Disable<uikit::UIDragScrollView>(*gameObject());
  SetTakesPointer(false);
  // Parent, grid, index and position are read before the item moves to the drag root, since that
  // move changes them.
  parent_ = transform().parent();
  grid_ = nullptr;
  // The search begins at the direct parent and stops at the nearest grid; without one, grid_ stays
  // null.
  for (engine::Transform* t = parent_; t && !grid_; t = t->parent())
    if (t->gameObject()->GetComponent<uikit::UIGrid>()) grid_ = t;
  indexx = transform().GetSiblingIndex();
  poss = transform().localPosition;
  if (engine::Transform* root = uikit::UIDragDropRoot::root()) transform().SetParent(root, true);
  // A tween or spring still running would go on writing the position and work against the drag.
  Disable<uikit::TweenPosition>(*gameObject());
  Disable<uikit::SpringPosition>(*gameObject());
  ParentChanged(*gameObject());
  Run(_funcStart);
}

void MyUIDragDropItem::OnDragDropMove(engine::Vector3 delta) {
  // Runs before the base class applies delta, so the script sees the item where the previous move
  // left it.
  Run(_funcDraging);
  uikit::UIDragDropItem::OnDragDropMove(delta);
}

void MyUIDragDropItem::OnDragDropRelease(engine::GameObject* /*surface*/) {
  // The script runs before the item is put back, so it can still read where the item was dropped.
  // Changes it makes to the item's parent, order or local position are overwritten below.
  Run(_func);
  SetTakesPointer(true);
  // Not under a grid: back to the parent it left.
  engine::Transform* slot = grid_ ? grid_ : parent_;
  transform().SetParent(slot, false);
  transform().SetSiblingIndex(indexx);
  // The saved position is relative to the parent, so it is written after the item has been
  // reparented.
  transform().localPosition = poss;
  if (auto* dragScroll = GetComponent<uikit::UIDragScrollView>()) StartRoutine(EnableScrollNextFrame(dragScroll));
  ParentChanged(*gameObject());
}

engine::Routine MyUIDragDropItem::EnableScrollNextFrame(engine::Component* dragScroll) {
  // After the release's events: the scroll view must not take this drag's end.
  co_await engine::NextFrame{};
  dragScroll->SetEnabled(true);
}

}  // namespace Holmfast
