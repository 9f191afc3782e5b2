// Describes UICamera and its pointer (UICamera.Touch) to the class registry, for scripts and content.
#include <optional>

#include "engine/reflect/ClassRegistry.h"
#include "uikit/input/UICamera.h"

namespace uikit {

void RegisterUICamera(engine::ClassRegistry& registry) {
  auto& camera = registry.Class<UICamera, engine::Component>("UICamera");
  // The settings are plain fields, read afresh at each poll, so a script's change takes effect at
  // the next one. Thresholds and the double click time count only on the first enabled camera.
  camera.Field("eventReceiverMask", &UICamera::eventReceiverMask);
  camera.Field("useMouse", &UICamera::useMouse);
  camera.Field("useTouch", &UICamera::useTouch);
  camera.Field("mouseDragThreshold", &UICamera::mouseDragThreshold);
  camera.Field("touchDragThreshold", &UICamera::touchDragThreshold);
  camera.Field("doubleClickTime", &UICamera::doubleClickTime);
  // A copy of the pointer of the event being sent; nil outside events.
  camera.StaticProperty("currentTouch", []() -> std::optional<UICamera::Touch> {
    // A script that keeps the result holds a snapshot: it does not follow the pointer, and it
    // stays usable after the event.
    if (const UICamera::Touch* t = UICamera::currentTouch()) return *t;
    return std::nullopt;
  });
  camera.StaticProperty("lastTouchPosition", [] { return UICamera::lastTouchPosition(); });
  camera.StaticProperty("current", [] { return UICamera::current(); });
  camera.StaticProperty("hoveredObject", [] { return UICamera::hoveredObject(); });
  // Writing goes through SetSelectedObject, so the old and the new object hear OnSelect just as
  // they do after a press.
  camera.StaticProperty("selectedObject", [] { return UICamera::selectedObject(); },
                        [](engine::GameObject* object) { UICamera::SetSelectedObject(object); });
  camera.Static("Raycast", [](engine::Vector2 screen) { return UICamera::Raycast(screen); });
  camera.Method("ScreenToWorld", &UICamera::ScreenToWorld);

  // After its class: scripts reach it as UICamera.Touch.
  auto& touch = registry.Class<UICamera::Touch>("Touch", "UICamera");
  // The pointer's properties have getters only, as input processing alone moves it. The times and
  // the last clicked object, kept for double clicks, are not registered.
  touch.Property("id", [](const UICamera::Touch& t) { return t.id; });
  touch.Property("position", [](const UICamera::Touch& t) { return t.position; });
  touch.Property("delta", [](const UICamera::Touch& t) { return t.delta; });
  touch.Property("totalDelta", [](const UICamera::Touch& t) { return t.totalDelta; });
  // Hands scripts the object itself instead of the Ref that holds it.
  touch.Property("pressed", [](const UICamera::Touch& t) { return t.pressed.get(); });
  touch.Property("current", [](const UICamera::Touch& t) { return t.current.get(); });
  touch.Property("dragStarted", [](const UICamera::Touch& t) { return t.dragStarted; });
}

}  // namespace uikit
