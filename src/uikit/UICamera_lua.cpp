/*
 * Describes the UI's input side to the class registry: the camera and its pointer, the collider,
 * the event listener and the button. Plain settings are bound as fields straight to their members,
 * while values that need a conversion or a setter's work are bound as properties through
 * functions. Properties given only a getter offer scripts no way to assign them.
 */
#include "uikit/UICamera_lua.h"

#include <optional>

#include "engine/reflect/ClassRegistry.h"
#include "uikit/UIButton.h"
#include "uikit/UICamera.h"
#include "uikit/UICollider.h"
#include "uikit/UIEventListener.h"

namespace uikit {

void RegisterUICamera(engine::ClassRegistry& registry) {
  auto& camera = registry.Class<UICamera, engine::Component>("UICamera");
  camera.Field("eventReceiverMask", &UICamera::eventReceiverMask);
  camera.Field("useMouse", &UICamera::useMouse);
  camera.Field("useTouch", &UICamera::useTouch);
  camera.Field("mouseDragThreshold", &UICamera::mouseDragThreshold);
  camera.Field("touchDragThreshold", &UICamera::touchDragThreshold);
  camera.Field("doubleClickTime", &UICamera::doubleClickTime);
  // A copy of the pointer of the event being sent; nil outside events.
  camera.StaticProperty("currentTouch", []() -> std::optional<UICamera::Touch> {
    // Copying the touch lets a script keep the value after the event: it stays as it was then, and
    // does not follow the pointer. A null pointer becomes an empty optional.
    if (const UICamera::Touch* t = UICamera::currentTouch()) return *t;
    return std::nullopt;
  });
  camera.StaticProperty("lastTouchPosition", [] { return UICamera::lastTouchPosition(); });
  camera.StaticProperty("current", [] { return UICamera::current(); });
  camera.StaticProperty("hoveredObject", [] { return UICamera::hoveredObject(); });
  camera.Static("Raycast", [](engine::Vector2 screen) { return UICamera::Raycast(screen); });
  camera.Method("ScreenToWorld", &UICamera::ScreenToWorld);

  // After its class: scripts reach it as UICamera.Touch.
  auto& touch = registry.Class<UICamera::Touch>("Touch", "UICamera");
  // The touch's properties are getters only, since a script holds a copy and writing to it would
  // not move the real pointer.
  touch.Property("id", [](const UICamera::Touch& t) { return t.id; });
  touch.Property("position", [](const UICamera::Touch& t) { return t.position; });
  touch.Property("delta", [](const UICamera::Touch& t) { return t.delta; });
  touch.Property("totalDelta", [](const UICamera::Touch& t) { return t.totalDelta; });
  // The touch holds its objects through references; get() hands the script the object itself, as
  // found at the time of the read.
  touch.Property("pressed", [](const UICamera::Touch& t) { return t.pressed.get(); });
  touch.Property("current", [](const UICamera::Touch& t) { return t.current.get(); });
  touch.Property("dragStarted", [](const UICamera::Touch& t) { return t.dragStarted; });

  auto& collider = registry.Class<UICollider, engine::Component>("UICollider");
  collider.Field("center", &UICollider::center);
  collider.Field("size", &UICollider::size);

  auto& listener = registry.Class<UIEventListener, engine::Component>("UIEventListener");
  // Static, so a script calls it on the class, without having a listener first.
  listener.Static("Get", &UIEventListener::Get);
  listener.Field("onClick", &UIEventListener::onClick);
  listener.Field("onDoubleClick", &UIEventListener::onDoubleClick);
  listener.Field("onPress", &UIEventListener::onPress);
  listener.Field("onHover", &UIEventListener::onHover);
  listener.Field("onDragStart", &UIEventListener::onDragStart);
  listener.Field("onDrag", &UIEventListener::onDrag);
  listener.Field("onDragEnd", &UIEventListener::onDragEnd);
  listener.Field("onDrop", &UIEventListener::onDrop);

  auto& button = registry.Class<UIButton, engine::Component>("UIButton");
  // Names for the numbers that state gives and SetState takes, so Pressed is 2. The numbers have
  // to match UIButton's own state values; change both together.
  button.Enum("State", {{"Normal", 0}, {"Hover", 1}, {"Pressed", 2}, {"Disabled", 3}});
  // tweenTarget is a Ref in the button but a plain object pointer to scripts, so the getter
  // unwraps it and the setter wraps the pointer again. A plain field binding would expose the Ref
  // itself.
  button.Property("tweenTarget", [](const UIButton& b) { return b.tweenTarget.get(); },
                  [](UIButton& b, engine::GameObject* target) { b.tweenTarget = engine::Ref<engine::GameObject>(target); });
  button.Field("hover", &UIButton::hover);
  button.Field("pressed", &UIButton::pressed);
  button.Field("disabledColor", &UIButton::disabledColor);
  button.Field("duration", &UIButton::duration);
  button.Field("normalSprite", &UIButton::normalSprite);
  button.Field("hoverSprite", &UIButton::hoverSprite);
  button.Field("pressedSprite", &UIButton::pressedSprite);
  button.Field("disabledSprite", &UIButton::disabledSprite);
  // Bound through setters, unlike the colours and sprites above, so that an assignment runs the
  // button's own code instead of only storing a value.
  button.Property("defaultColor", &UIButton::defaultColor, &UIButton::SetDefaultColor);
  button.Property("isEnabled", &UIButton::isEnabled, &UIButton::SetIsEnabled);
  // Read-only as a property; a script changes the state by calling SetState.
  button.Property("state", &UIButton::state);
  button.Method("SetState", &UIButton::SetState);
}

}  // namespace uikit
