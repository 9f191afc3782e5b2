/*
 * Mouse and touch input is polled once per update on behalf of all enabled UI cameras, by the
 * first of them. ProcessInput passes each pointer through Press, Move and Release, which find the
 * object under it with Raycast and tell its receivers through Notify. Pointers, hover, selection
 * and the camera list live in one State per client context, which the static methods share. Each
 * step sets currentTouch before sending its events and clears it afterwards, so receivers can ask
 * which pointer they are hearing about.
 */
#include "uikit/input/UICamera.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Application.h"
#include "engine/core/ClientContext.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "uikit/UIEventReceiver.h"
#include "uikit/UIPanel.h"
#include "uikit/UIWidget.h"
#include "uikit/input/UICollider.h"

namespace uikit {
namespace {

struct State {
  // In the order they were enabled; the front one runs the input and supplies the thresholds and
  // the double click time.
  std::vector<UICamera*> cameras;
  UICamera::Touch mouse{-1};
  std::vector<UICamera::Touch> touches;
  UICamera::Touch* currentTouch = nullptr;
  UICamera* current = nullptr;
  engine::Vector2 lastTouchPosition;
  engine::Ref<engine::GameObject> hovered;
  engine::Ref<engine::GameObject> selected;
  // False until the first poll of the mouse, which has no earlier position to measure a movement
  // from.
  bool mouseSeen = false;
};

State& S() { return engine::ClientContext::Current().Get<State>(); }

float Length(engine::Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// What a hit counts as for "drawn on top": its panel's depth, then its widget's.
std::int64_t DepthOf(const UICollider& collider, const UIPanel* panel) {
  int widgetDepth = 0;
  if (auto* widget = collider.GetComponent<UIWidget>()) {
    widgetDepth = widget->depth();
  } else {
    // A collider without a widget of its own takes the highest depth among the widgets in its
    // children, or 0 if there are none.
    std::vector<UIWidget*> below;
    collider.gameObject()->GetComponentsInChildren<UIWidget>(below);
    // Starting from the first depth rather than 0 keeps negative ones right: -5 and -3 give -3.
    for (std::size_t i = 0; i < below.size(); ++i)
      widgetDepth = i == 0 ? below[i]->depth() : std::max(widgetDepth, below[i]->depth());
  }
  const std::int64_t panelDepth = panel ? panel->depth() : 0;
  // The factor 2^32 exceeds the whole range of a widget depth, so the panel decides first. Panel 1
  // with widget -5 gives 4294967291, above panel 0 with widget 100. Multiplying also works for
  // negative panel depths.
  return panelDepth * (std::int64_t(1) << 32) + widgetDepth;
}

// Whether every clipping panel above the collider shows the point.
bool Unclipped(const UIPanel* panel, engine::Vector3 world) {
  // One panel that hides the point is enough to reject it. The search goes on from each panel's
  // parent, and a collider under no panel counts as unclipped.
  for (; panel; panel = panel->transform().parent() ? UIPanel::Find(*panel->transform().parent()) : nullptr)
    if (!panel->IsVisible(panel->transform().InverseTransformPoint(world))) return false;
  return true;
}

}  // namespace

UICamera::Touch* UICamera::currentTouch() { return S().currentTouch; }
engine::Vector2 UICamera::lastTouchPosition() { return S().lastTouchPosition; }
UICamera* UICamera::current() { return S().current; }
engine::GameObject* UICamera::hoveredObject() { return S().hovered.get(); }
engine::GameObject* UICamera::selectedObject() { return S().selected.get(); }

void UICamera::SetSelectedObject(engine::GameObject* object) {
  State& s = S();
  engine::GameObject* before = s.selected.get();
  if (before == object) return;
  // Stored before anyone is told, so a receiver that asks for selectedObject during
  // OnSelect(false) already gets the new one.
  s.selected = engine::Ref<engine::GameObject>(object);
  Notify(before, [](UIEventReceiver& r) { r.OnSelect(false); });
  // A receiver told of the loss may have selected something else already.
  if (s.selected.get() == object) Notify(object, [](UIEventReceiver& r) { r.OnSelect(true); });
}

engine::Camera* UICamera::camera() const { return GetComponent<engine::Camera>(); }

void UICamera::OnEnable() {
  S().cameras.push_back(this);
  // Up to ten touches fit without the vector moving the Touch objects that currentTouch may point
  // to.
  S().touches.reserve(10);
}
void UICamera::OnDisable() {
  std::erase(S().cameras, this);
  if (S().current == this) S().current = S().cameras.empty() ? nullptr : S().cameras.front();
  // Without UI cameras no pointer is followed: the next one starts afresh.
  if (S().cameras.empty()) S() = State{};
}

void UICamera::Update() {
  // Every UI camera is called; the first one enabled does the work for all, once.
  if (S().cameras.front() == this) ProcessInput();
}

engine::Vector3 UICamera::ScreenToWorld(engine::Vector2 screen) const {
  const engine::Camera* cam = camera();
  // At least 1, so that a screen without a size does not lead to a division by zero.
  const float w = static_cast<float>(std::max(engine::Screen::width(), 1));
  const float h = static_cast<float>(std::max(engine::Screen::height(), 1));
  const float size = cam ? cam->orthographicSize : 1;
  // Pixels become -1 to 1 across the screen, then units of the orthographic size, with the width
  // scaled by the aspect ratio. On an 800 by 600 screen with size 1, pixel (600, 300) becomes
  // (0.667, 0).
  const engine::Vector3 local{(2 * screen.x / w - 1) * size * w / h, (2 * screen.y / h - 1) * size, 0};
  const engine::Transform& t = transform();
  return t.rotation() * local + t.position();
}

engine::Vector2 UICamera::WorldToScreen(engine::Vector3 world) const {
  const engine::Camera* cam = camera();
  const float w = static_cast<float>(std::max(engine::Screen::width(), 1));
  const float h = static_cast<float>(std::max(engine::Screen::height(), 1));
  const float size = cam ? cam->orthographicSize : 1;
  const engine::Transform& t = transform();
  // Undoes ScreenToWorld in reverse order: the position is removed first, then the rotation. The
  // depth along the view is dropped below.
  const engine::Vector3 local = engine::Quaternion::Inverse(t.rotation()) * (world - t.position());
  return {(local.x / (size * w / h) + 1) * w / 2, (local.y / size + 1) * h / 2};
}

UICamera* UICamera::ForLayer(int layer) {
  // A layer outside 0 to 31 has no bit in the mask, and shifting by it would be undefined.
  if (layer < 0 || layer >= 32) return nullptr;
  for (UICamera* camera : S().cameras) {
    const engine::Camera* cam = camera->camera();
    if (!cam || ((cam->cullingMask >> layer) & 1)) return camera;
  }
  return nullptr;
}

engine::GameObject* UICamera::RaycastHere(engine::Vector2 screen, std::int64_t& depth) const {
  const engine::Camera* cam = camera();
  // Without an engine camera, -1 leaves every layer to the receiver mask alone.
  const int mask = eventReceiverMask & (cam ? cam->cullingMask : -1);
  const engine::Vector3 world = ScreenToWorld(screen);
  engine::GameObject* best = nullptr;
  for (UICollider* collider : UICollider::enabledColliders()) {
    const int layer = collider->gameObject()->layer;
    if (layer < 0 || layer >= 32 || !((mask >> layer) & 1) || !collider->Contains(world)) continue;
    const UIPanel* panel = UIPanel::Find(collider->transform());
    if (!Unclipped(panel, world)) continue;
    const std::int64_t d = DepthOf(*collider, panel);
    // The first hit is taken whatever its depth, so negative depths can win. On a tie the later
    // collider in the list, the one enabled last, replaces the earlier.
    if (!best || d >= depth) {
      best = collider->gameObject();
      depth = d;
    }
  }
  return best;
}

engine::GameObject* UICamera::Raycast(engine::Vector2 screen) {
  // Sorts a copy, because the front of the shared list decides which camera runs the input.
  // Cameras of equal depth keep the order they were enabled in.
  std::vector<UICamera*> cameras = S().cameras;
  std::stable_sort(cameras.begin(), cameras.end(), [](UICamera* a, UICamera* b) {
    const float da = a->camera() ? a->camera()->depth : 0, db = b->camera() ? b->camera()->depth : 0;
    return da > db;
  });
  for (UICamera* camera : cameras) {
    std::int64_t depth = 0;
    // The first camera with a hit ends the search, so a collider's depth is never weighed against
    // one on a later camera.
    if (engine::GameObject* hit = camera->RaycastHere(screen, depth)) {
      // Events sent after this hit see the camera that found it; a miss leaves the previous value.
      S().current = camera;
      return hit;
    }
  }
  return nullptr;
}

std::vector<engine::Component*> UICamera::ReceiversOf(engine::GameObject* object) {
  // A copy: a receiver may add or remove components while it is told.
  std::vector<engine::Component*> receivers;
  // Only components that pass this cast are listed, which is why Notify can dereference the same
  // cast without a check.
  for (const auto& c : object->components())
    if (dynamic_cast<UIEventReceiver*>(c.get())) receivers.push_back(c.get());
  return receivers;
}

void UICamera::ProcessInput() {
  if (S().cameras.empty()) return;
  // The default for this round, until a raycast hits through another camera.
  S().current = S().cameras.front();
  const UICamera& settings = *S().cameras.front();
  if (settings.useTouch) ProcessTouches();
  if (settings.useMouse) ProcessMouse();
  S().currentTouch = nullptr;
}

void UICamera::ProcessMouse() {
  State& s = S();
  Touch& mouse = s.mouse;
  const engine::Vector3 p = engine::Input::mousePosition();
  const engine::Vector2 position{p.x, p.y};
  const bool first = !s.mouseSeen;
  s.mouseSeen = true;
  // Without the check for the first poll, the mouse would seem to jump from the origin to where it
  // is.
  mouse.delta = first ? engine::Vector2{} : engine::Vector2{position.x - mouse.position.x, position.y - mouse.position.y};
  mouse.position = position;
  const bool moved = mouse.delta.x != 0 || mouse.delta.y != 0;
  const bool down = engine::Input::GetMouseButtonDown(0), up = engine::Input::GetMouseButtonUp(0);
  const float threshold = s.cameras.front()->mouseDragThreshold;

  if (down) {
    // The press ends hovering what the button went down on.
    Press(mouse);
  } else if (engine::Input::GetMouseButton(0) && moved && mouse.pressed) {
    Move(mouse, threshold);
  }
  // Tested apart from the press, so a button that goes down and up within one frame still gives
  // both events. It also comes before the hover update below: an object left during the press
  // hears OnPress(false) first, then OnHover(false).
  if (up) Release(mouse, false);
  // Hovering rests while the button is held, and a still mouse needs no new raycast.
  if (!engine::Input::GetMouseButton(0) && (first || moved || up)) {
    s.currentTouch = &mouse;
    engine::GameObject* under = Raycast(position);
    if (under != s.hovered.get()) {
      Notify(s.hovered.get(), [](UIEventReceiver& r) { r.OnHover(false); });
      s.hovered = engine::Ref<engine::GameObject>(under);
      Notify(under, [](UIEventReceiver& r) { r.OnHover(true); });
    }
    s.currentTouch = nullptr;
  }
}

void UICamera::ProcessTouches() {
  State& s = S();
  const float threshold = s.cameras.front()->touchDragThreshold;
  for (const engine::Touch& input : engine::Input::touches()) {
    // Entries stay after the finger lifts, so a later tap with the same finger id still finds the
    // last click's object and time and can become a double click.
    auto it = std::find_if(s.touches.begin(), s.touches.end(), [&](const Touch& t) { return t.id == input.fingerId; });
    if (it == s.touches.end()) {
      s.touches.push_back(Touch{input.fingerId});
      it = s.touches.end() - 1;
    }
    Touch& touch = *it;
    const engine::Vector2 position{input.position.x, input.position.y};
    // At the start of a touch the stored position belongs to an earlier one with this id, or is
    // unset.
    touch.delta = input.phase == engine::TouchPhase::Began
                      ? engine::Vector2{}
                      : engine::Vector2{position.x - touch.position.x, position.y - touch.position.y};
    touch.position = position;
    switch (input.phase) {
      case engine::TouchPhase::Began: Press(touch); break;
      case engine::TouchPhase::Moved: Move(touch, threshold); break;
      case engine::TouchPhase::Stationary: break;
      case engine::TouchPhase::Ended: Release(touch, false); break;
      case engine::TouchPhase::Canceled: Release(touch, true); break;
    }
  }
}

void UICamera::Press(Touch& touch) {
  State& s = S();
  s.currentTouch = &touch;
  s.lastTouchPosition = touch.position;
  touch.totalDelta = {};
  touch.dragStarted = false;
  touch.pressTime = engine::Engine::Current().unscaledTime();
  engine::GameObject* hit = Raycast(touch.position);
  touch.current = engine::Ref<engine::GameObject>(hit);
  touch.pressed = engine::Ref<engine::GameObject>(hit);
  // Only the mouse hovers, so a touch leaves the hovered object alone.
  if (touch.id == -1 && s.hovered.get() && s.hovered.get() != hit) {
    Notify(s.hovered.get(), [](UIEventReceiver& r) { r.OnHover(false); });
    s.hovered = nullptr;
  }
  // Selection comes before OnPress, so the old object hears that it lost the selection before the
  // new one hears the press.
  SetSelectedObject(hit);
  Notify(hit, [](UIEventReceiver& r) { r.OnPress(true); });
  s.currentTouch = nullptr;
}

void UICamera::Move(Touch& touch, float threshold) {
  State& s = S();
  if (!touch.pressed) return;
  s.currentTouch = &touch;
  s.lastTouchPosition = touch.position;
  touch.totalDelta = {touch.totalDelta.x + touch.delta.x, touch.totalDelta.y + touch.delta.y};
  // Measures the straight distance from the press, not the path. With a threshold of 4, a total of
  // (3, 2) is 3.6 and waits; (3, 3) is 4.2 and starts the drag. Once started, moving back does not
  // end it.
  if (!touch.dragStarted && Length(touch.totalDelta) > threshold) {
    touch.dragStarted = true;
    Notify(touch.pressed.get(), [](UIEventReceiver& r) { r.OnDragStart(); });
  }
  if (touch.dragStarted) {
    touch.current = engine::Ref<engine::GameObject>(Raycast(touch.position));
    const engine::Vector2 delta = touch.delta;
    // The frame that starts the drag also sends OnDrag, with that frame's movement only; what was
    // covered below the threshold is not made up.
    Notify(touch.pressed.get(), [delta](UIEventReceiver& r) { r.OnDrag(delta); });
  }
  s.currentTouch = nullptr;
}

void UICamera::Release(Touch& touch, bool canceled) {
  State& s = S();
  s.currentTouch = &touch;
  s.lastTouchPosition = touch.position;
  engine::GameObject* pressed = touch.pressed.get();
  engine::GameObject* under = Raycast(touch.position);
  touch.current = engine::Ref<engine::GameObject>(under);
  if (pressed) {
    Notify(pressed, [](UIEventReceiver& r) { r.OnPress(false); });
    // A drag rules out a click, even when it ends on the object it began on. A canceled pointer
    // gives no click either, but still ends its press or drag.
    if (touch.dragStarted) {
      if (under && under != pressed) Notify(under, [pressed](UIEventReceiver& r) { r.OnDrop(pressed); });
      Notify(touch.pressed.get(), [](UIEventReceiver& r) { r.OnDragEnd(); });
    } else if (!canceled && under == pressed) {
      const double now = engine::Engine::Current().unscaledTime();
      // Compares with the previous click before it is overwritten below. With 0.25 seconds
      // allowed, clicks on one object at 1.0 and 1.2 make a double click.
      const bool twice = touch.clicked.get() == pressed && now - touch.clickTime <= s.cameras.front()->doubleClickTime;
      Notify(pressed, [](UIEventReceiver& r) { r.OnClick(); });
      if (twice) Notify(touch.pressed.get(), [](UIEventReceiver& r) { r.OnDoubleClick(); });
      // After a double click the time goes far into the past, so a third quick click starts a new
      // pair instead of making a second double click.
      touch.clickTime = twice ? -1e9 : now;
      touch.clicked = engine::Ref<engine::GameObject>(pressed);
    }
  }
  // Move ignores the pointer from here until the next Press.
  touch.pressed = nullptr;
  touch.dragStarted = false;
  s.currentTouch = nullptr;
}

}  // namespace uikit
