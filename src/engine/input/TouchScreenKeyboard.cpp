/*
 * Keeps whether the on-screen keyboard is open, and who hears of it, in the current client's
 * context. Open and Close both go through SetVisible, which tells the listener.
 */
#include "engine/input/TouchScreenKeyboard.h"

#include "engine/core/Application.h"
#include "engine/core/ClientContext.h"

namespace engine {
namespace {

struct KeyboardState {
  bool visible = false;
  std::function<void(bool)> onVisibilityChanged;
};

KeyboardState& State() { return ClientContext::Current().Get<KeyboardState>(); }

void SetVisible(bool visible) {
  KeyboardState& s = State();
  // Opening twice tells the listener once.
  if (s.visible == visible) return;
  // Stored before the call, so a listener asking visible() gets the new value.
  s.visible = visible;
  // A copy: the listener may set another in its place.
  if (auto tell = s.onVisibilityChanged) tell(visible);
}

}  // namespace

bool TouchScreenKeyboard::isSupported() { return Application::isMobilePlatform(); }

void TouchScreenKeyboard::Open() {
  if (isSupported()) SetVisible(true);
}

void TouchScreenKeyboard::Close() { SetVisible(false); }

bool TouchScreenKeyboard::visible() { return State().visible; }

// A reference, so assigning to it replaces the listener.
std::function<void(bool)>& TouchScreenKeyboard::onVisibilityChanged() { return State().onVisibilityChanged; }

}  // namespace engine
