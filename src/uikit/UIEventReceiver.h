#pragma once
// What the UI camera tells the components of the object under a touch or
// the mouse. A component that implements it (a button, an event listener,
// a drag-and-drop item, a game's own widget) hears every event of its object.
#include "engine/core/RenderMath.h"

namespace engine {
class GameObject;
}

namespace uikit {

class UIEventReceiver {
 public:
  // true when the touch or button goes down on the object, false when it is released.
  virtual void OnPress(bool /*pressed*/) {}
  // After a release on the object it went down on, when it was no drag.
  virtual void OnClick() {}
  // A second click within the camera's double-click time (after its OnClick).
  virtual void OnDoubleClick() {}
  // The mouse came over the object (true) or left it (false).
  virtual void OnHover(bool /*over*/) {}
  // The pressed pointer moved past the drag threshold; then OnDrag with each
  // frame's movement in screen pixels, and OnDragEnd at the release.
  virtual void OnDragStart() {}
  virtual void OnDrag(engine::Vector2 /*delta*/) {}
  virtual void OnDragEnd() {}
  // A drag was released over this object.
  virtual void OnDrop(engine::GameObject* /*dragged*/) {}
  // The object became the selected one (a press went down on it, or code
  // selected it), or stopped being it: what takes the keyboard.
  virtual void OnSelect(bool /*selected*/) {}

 protected:
  ~UIEventReceiver() = default;
};

}  // namespace uikit
