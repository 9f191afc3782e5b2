#pragma once
// A phone's on-screen keyboard, as a text field asks for it: it opens when a
// field takes the keyboard on a phone and closes when the field lets go or
// submits. Text typed on it reaches the game only while it is open, as
// KeyboardText input events (typed text to the field that has the keyboard).
//
// On the desktop emulating a phone (the player's --platform android or
// iphone) it is a stand-in: the window's typed text comes in as
// KeyboardText, recordings keep it as "keyboard" lines and replays type
// through it, so that a run types only while a field has it open. A phone
// build's input layer shows the system's keyboard while `visible`.
#include <functional>

namespace engine {

class TouchScreenKeyboard {
 public:
  // On a phone, real or emulated (Application::isMobilePlatform).
  static bool isSupported();
  // Main thread. Open does nothing where it is not supported; each change of
  // `visible` is told to onVisibilityChanged.
  static void Open();
  static void Close();
  static bool visible();
  // The client's one listener (scripts set it): told true when the keyboard
  // opens, false when it closes.
  static std::function<void(bool)>& onVisibilityChanged();
};

}  // namespace engine
