#pragma once
// Input for the UI: put on the object of an orthographic camera that draws
// a UI, it turns the mouse and touches into events for the objects under
// them, hit-testing UI colliders: the one drawn on top wins (the highest
// panel depth, then the highest widget depth), and a collider counts only
// where its panels' clipping lets it be seen. Events go to every component
// of the hit object that implements UIEventReceiver:
//   down: OnPress(true); moving past the drag threshold: OnDragStart, then
//   OnDrag(delta) each frame it moves; up: OnPress(false), then OnDrop on
//   the object under it and OnDragEnd after a drag, or else OnClick (and
//   OnDoubleClick) when released on the object it went down on. The mouse
//   also gives OnHover(true/false) while no button is held.
// A press also selects what it went down on (nothing, when it hit nothing):
// the object selected before hears OnSelect(false), the new one OnSelect(true).
// Several UI cameras: the one of the highest camera depth is asked first.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/RenderMath.h"
#include "engine/reflect/Object.h"
#include "uikit/UIEventReceiver.h"

namespace engine {
class Camera;
}

namespace uikit {


class UICamera : public engine::Component {
 public:
  // A pointer: the mouse (id -1) or a touch (its finger id).
  struct Touch {
    explicit Touch(int id = 0) : id(id) {}
    int id = 0;
    engine::Vector2 position;    // screen pixels from the bottom left
    engine::Vector2 delta;       // moved since the last frame
    engine::Vector2 totalDelta;  // moved since it went down
    engine::Ref<engine::GameObject> pressed;  // what it went down on
    engine::Ref<engine::GameObject> current;  // what is under it
    bool dragStarted = false;
    double pressTime = 0;
    double clickTime = -1e9;
    engine::Ref<engine::GameObject> clicked;  // the last click's object, for double clicks
  };

  // The layers it hits objects of, within the camera's culling mask.
  int eventReceiverMask = -1;
  bool useMouse = true;
  bool useTouch = true;
  // Screen pixels a pressed pointer moves before it drags (and cannot click).
  float mouseDragThreshold = 4;
  float touchDragThreshold = 40;
  // Seconds (unscaled) between two clicks of a double click.
  float doubleClickTime = 0.25f;

  // The pointer whose event is being sent, nullptr outside events.
  static Touch* currentTouch();
  // Where the last event's pointer was, in screen pixels.
  static engine::Vector2 lastTouchPosition();
  // The UI camera of the event being sent.
  static UICamera* current();
  // The object under the mouse.
  static engine::GameObject* hoveredObject();
  // The object that takes the keyboard: the last one pressed, or set here.
  static engine::GameObject* selectedObject();
  static void SetSelectedObject(engine::GameObject* object);

  // The object drawn on top at a screen point, over every UI camera.
  static engine::GameObject* Raycast(engine::Vector2 screen);
  // A screen point on this camera's view plane (z of the camera).
  engine::Vector3 ScreenToWorld(engine::Vector2 screen) const;
  // Where a point in the world shows on the screen, in pixels.
  engine::Vector2 WorldToScreen(engine::Vector3 world) const;
  // The first enabled UI camera that draws `layer`, or nullptr.
  static UICamera* ForLayer(int layer);
  engine::Camera* camera() const;

  // Sends an event to every enabled receiver on `object`.
  template <class F>
  static void Notify(engine::GameObject* object, F&& send);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  static void ProcessInput();
  static void ProcessMouse();
  static void ProcessTouches();
  static void Press(Touch& touch);
  static void Move(Touch& touch, float threshold);
  static void Release(Touch& touch, bool canceled);
  // The hit collider's object on this camera, or nullptr; `depth` is the
  // panel and widget depth of what was hit, to compare across cameras.
  engine::GameObject* RaycastHere(engine::Vector2 screen, std::int64_t& depth) const;
  static std::vector<engine::Component*> ReceiversOf(engine::GameObject* object);
};

template <class F>
void UICamera::Notify(engine::GameObject* object, F&& send) {
  if (!object) return;
  for (engine::Component* c : ReceiversOf(object))
    if (c->isActiveAndEnabled()) send(*dynamic_cast<UIEventReceiver*>(c));
}

}  // namespace uikit
