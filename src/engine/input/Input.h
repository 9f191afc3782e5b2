#pragma once
// Input as the game reads it: keys, mouse buttons and the pointer, touches,
// named buttons ("Fire1"), the gyroscope, and for text fields the keystrokes
// of a frame in order (key presses with their repeats, and text typed) and
// the text an input method is composing.
//
// Events come in through Input::Inject (the window's event translator, a
// phone's input layer, tests, replays) from any thread. They are posted to
// the engine's main-thread queue, so they take effect at the start of the
// next frame, before any component runs. "This frame" states (GetKeyDown,
// a touch's Began) are stamped with the frame they happened in, so they
// last exactly that frame without a per-frame step of their own.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/RenderMath.h"

namespace engine {

// Key numbers as game scripts know them: ASCII for printable keys and the
// few control keys, fixed numbers above 255 for the rest.
enum class KeyCode : int {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Alpha0 = 48,
  Alpha9 = 57,
  A = 97,
  Z = 122,
  Delete = 127,
  UpArrow = 273,
  DownArrow = 274,
  RightArrow = 275,
  LeftArrow = 276,
  Insert = 277,
  Home = 278,
  End = 279,
  PageUp = 280,
  PageDown = 281,
  F1 = 282,
  F12 = 293,
  RightShift = 303,
  LeftShift = 304,
  RightControl = 305,
  LeftControl = 306,
  RightAlt = 307,
  LeftAlt = 308,
  Mouse0 = 323,  // the left button; Mouse1 right, Mouse2 middle
  Mouse1 = 324,
  Mouse2 = 325,
};
// Letters and digits lie in runs: KeyOffset(KeyCode::A, 2) is C.
constexpr KeyCode KeyOffset(KeyCode first, int offset) { return static_cast<KeyCode>(static_cast<int>(first) + offset); }

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

// Positions are in screen pixels with the origin at the bottom left (z is 0).
struct Touch {
  int fingerId = 0;
  Vector3 position;
  Vector3 deltaPosition;  // since the last frame it moved in; zero unless Moved
  TouchPhase phase = TouchPhase::Began;
};

struct GyroReading {
  Quaternion attitude;
  Vector3 rotationRate;      // radians per second
  Vector3 gravity{0, 0, -1};  // in g, in the device's frame
  Vector3 userAcceleration;
};

struct InputEvent {
  // KeyRepeat: the window repeating a held key. Text: text typed (a key's
  // character, or what an input method committed). Composition: the text an
  // input method is composing, not yet committed, in place of the last
  // (empty: none any more). KeyboardText: text typed on a phone's on-screen
  // keyboard, which counts as typed only while it is open
  // (TouchScreenKeyboard), and is dropped otherwise.
  enum class Type {
    KeyDown, KeyUp, MouseMove, TouchDown, TouchMove, TouchUp, TouchCancel, Gyro, KeyRepeat, Text, Composition,
    KeyboardText
  };
  Type type = Type::KeyDown;
  KeyCode key = KeyCode::None;  // KeyDown/KeyUp/KeyRepeat; mouse buttons are Mouse0..Mouse2
  int fingerId = 0;             // touches
  Vector3 position;             // MouseMove, touches; for mouse buttons too when `hasPosition`
  bool hasPosition = false;
  GyroReading gyro;
  std::string text;  // Text, Composition, KeyboardText: UTF-8 as the window gives it

  static InputEvent Key(KeyCode key, bool down);
  static InputEvent KeyRepeat(KeyCode key);
  static InputEvent Text(std::string text);
  static InputEvent Composition(std::string text);
  static InputEvent KeyboardText(std::string text);
  static InputEvent MouseButton(int button, bool down, Vector3 position);
  static InputEvent MouseMove(Vector3 position);
  static InputEvent TouchEvent(Type type, int fingerId, Vector3 position);
  static InputEvent Gyroscope(const GyroReading& reading);
};

// A key pressed, or text typed, as a text field takes them: in the order
// they came, with the modifiers held at the time.
struct Keystroke {
  KeyCode key = KeyCode::None;  // None: `text` was typed
  std::string text;
  bool shift = false, control = false;
};

class Input {
 public:
  // Any thread: the event takes effect at the start of the next frame.
  // Without an engine there is no frame to deliver it to, and it is dropped.
  static void Inject(const InputEvent& event);

  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool anyKey();
  static bool anyKeyDown();

  // 0 left, 1 right, 2 middle.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector3 mousePosition();

  // Touches down in this frame, and those that ended or were cancelled in it.
  static int touchCount();
  // A default Touch for an index out of range.
  static Touch GetTouch(int index);
  static std::vector<Touch> touches();

  // Named buttons, each a switch wired to several sources: it is down while
  // any of them is. "Fire1": the left mouse button, a touch, left Ctrl.
  // "Fire2": right button, left Alt. "Fire3": middle button, left Shift.
  // "Jump": Space. "Submit": Return. "Cancel": Escape. GetButtonDown holds
  // in the frame the switch went from up to down (pressing a second source
  // while one is held does not press it again). An unknown name logs an
  // error and reads as up.
  static bool GetButton(const std::string& name);
  static bool GetButtonDown(const std::string& name);
  static bool GetButtonUp(const std::string& name);

  // The keystrokes of this frame: each key press (not the mouse buttons'),
  // each repeat of a held key, and each text typed, in the order they came.
  static const std::vector<Keystroke>& keystrokes();
  // The text typed in this frame, all of it.
  static std::string inputString();
  // The text the input method is composing; empty when it composes nothing.
  static const std::string& compositionString();
  // Where the text field that has the keyboard shows its caret, in screen
  // pixels (origin at the bottom left), for the window to place the input
  // method's candidates beside; empty (zero size) while no field has it.
  // The display tells its window each change before the next frame.
  static Rect textInputRect();
  static void SetTextInputRect(Rect rect);

  // The phone's back key arrives as Escape.
  static constexpr KeyCode backKey = KeyCode::Escape;

  // The gyroscope. A desktop has none: its stand-in reports a device lying
  // still and flat (no rotation, gravity straight down the screen's back)
  // until a Gyro event says otherwise.
  static bool gyroEnabled();
  static void SetGyroEnabled(bool enabled);
  static GyroReading gyro();

  // Forgets every state (a new engine starts clean by itself).
  static void Reset();
};

}  // namespace engine
