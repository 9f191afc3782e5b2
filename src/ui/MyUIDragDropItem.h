#pragma once
// A drag-and-drop item that tells scripts when a drag starts, moves and
// ends, and always goes back to its slot in the grid it came from: what a
// drop means is the script's to decide in its release callback.
#include <optional>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "ui/EventHandlers.h"
#include "uikit/layout/UIDragDropItem.h"

namespace Holmfast {

class MyUIDragDropItem : public uikit::UIDragDropItem {
 public:
  int indexx = 0;           // sibling index when the drag started
  engine::Vector3 poss;     // local position when the drag started
  std::optional<EventHandler> _func, _funcStart, _funcDraging;

  void RegionDragDropStartFunc(engine::CallablePtr funcStart, std::vector<engine::Variant> args);
  void RegionDragDropMoveFunc(engine::CallablePtr funcDraging, std::vector<engine::Variant> args);
  void RegionDragDropEndFunc(engine::CallablePtr func, std::vector<engine::Variant> args);
  void DelEventFunc();

 protected:
  void Start() override;
  void OnDragDropStart() override;
  void OnDragDropMove(engine::Vector3 delta) override;
  void OnDragDropRelease(engine::GameObject* surface) override;

 private:
  // Switches off (or on again) what took the pointer: the button, else the collider.
  void SetTakesPointer(bool on);
  engine::Routine EnableScrollNextFrame(engine::Component* dragScroll);

  engine::Transform* parent_ = nullptr;
  engine::Transform* grid_ = nullptr;
};

}  // namespace Holmfast
