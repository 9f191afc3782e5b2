/*
 * Turns injected input events into state the game can poll. Inject posts a copy of the event to
 * the engine's main-thread queue; there Apply updates the InputState of the current client context
 * and then recomputes the named buttons. Changes are stamped with the engine's frame number, and
 * the getters compare the stamp with the current frame, so one-frame answers expire without a
 * clearing step. State ties the data to the running engine and starts over when that changes, so
 * stamps of two frame counts do not mix.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>

#include "engine/core/ClientContext.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/TouchScreenKeyboard.h"

namespace engine {
namespace {

// A switch's state; the frames are those in which it last went down and up.
struct Switch {
  bool held = false;
  std::int64_t downFrame = -1;
  std::int64_t upFrame = -1;

  // A repeated report of the same state changes nothing: a second down in frame 12 leaves a
  // downFrame of 10 alone. A press and release within one frame stamp both fields, so the down and
  // up queries both hold for that frame although `held` is false.
  void Set(bool now, std::int64_t frame) {
    if (now == held) return;
    held = now;
    (now ? downFrame : upFrame) = frame;
  }
};

struct TrackedTouch {
  Touch touch;
  std::int64_t frame = 0;  // the frame `touch.phase` was set in
};

struct NamedButton {
  const char* name;
  std::array<KeyCode, 2> keys;
  bool touches;
};

constexpr std::array<NamedButton, 6> kButtons{{
    {"Fire1", {KeyCode::Mouse0, KeyCode::LeftControl}, true},
    {"Fire2", {KeyCode::Mouse1, KeyCode::LeftAlt}, false},
    {"Fire3", {KeyCode::Mouse2, KeyCode::LeftShift}, false},
    {"Jump", {KeyCode::Space, KeyCode::None}, false},
    {"Submit", {KeyCode::Return, KeyCode::None}, false},
    {"Cancel", {KeyCode::Escape, KeyCode::None}, false},
}};

struct InputState {
  std::weak_ptr<MainThreadQueue> engine;  // whose frames the stamps count
  std::map<KeyCode, Switch> keys;
  std::array<Switch, kButtons.size()> buttons;
  Vector3 mouse;
  std::vector<TrackedTouch> touches;
  bool gyroEnabled = false;
  GyroReading gyro;
  std::vector<Keystroke> keystrokes;  // of keystrokesFrame
  std::int64_t keystrokesFrame = -1;
  std::vector<Keystroke> none;  // what a frame without keystrokes reads
  std::string composition;
  Rect textInputRect;
};

InputState& Raw() { return ClientContext::Current().Get<InputState>(); }

// Compares control blocks, which works for expired pointers too. Two empty ones count as the same,
// and an expired one cannot be mistaken for a new queue, since it keeps its own control block
// alive.
bool SameOwner(const std::weak_ptr<MainThreadQueue>& a, const std::weak_ptr<MainThreadQueue>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

// The state of the current engine's frames; a state left by an engine that
// is gone starts over. Main thread.
InputState& State() {
  InputState& s = Raw();
  std::weak_ptr<MainThreadQueue> current;
  if (Engine::Exists()) current = Engine::Current().mainThreadQueue();
  // Without an engine `current` is empty, so the state is cleared once after the engine has gone
  // and then kept until another appears.
  if (!SameOwner(s.engine, current)) {
    s = InputState{};
    s.engine = current;
  }
  return s;
}

std::int64_t Frame() { return Engine::Exists() ? Engine::Current().frameCount() : 0; }

bool Live(TouchPhase phase) { return phase != TouchPhase::Ended && phase != TouchPhase::Canceled; }

// The touch as seen in `frame`: a phase set in an earlier frame has become
// Stationary, or gone for a touch that ended.
bool SeenIn(const TrackedTouch& t, std::int64_t frame, Touch& out) {
  // The ageing is done on the copy; the stored touch stays as it is. One that moved in frame 10
  // reads as Stationary with a zero delta in 11, and one that ended in 10 is absent from 11.
  out = t.touch;
  if (t.frame == frame) return true;
  if (!Live(t.touch.phase)) return false;
  out.phase = TouchPhase::Stationary;
  out.deltaPosition = {};
  return true;
}

bool AnyLiveTouch(const InputState& s) {
  return std::any_of(s.touches.begin(), s.touches.end(), [](const TrackedTouch& t) { return Live(t.touch.phase); });
}

// Recomputes each button from its sources, so releasing one of two held keys leaves the button
// held. Apply calls this after each event: once a frame would miss a key pressed and released
// within that frame.
void UpdateButtons(InputState& s, std::int64_t frame) {
  for (std::size_t i = 0; i < kButtons.size(); ++i) {
    const NamedButton& b = kButtons[i];
    bool held = b.touches && AnyLiveTouch(s);
    for (KeyCode key : b.keys)
      if (key != KeyCode::None) held = held || s.keys[key].held;
    s.buttons[i].Set(held, frame);
  }
}

void ApplyTouch(InputState& s, const InputEvent& e, std::int64_t frame) {
  // Touches that ended in an earlier frame are dropped when the next touch event comes. Those that
  // ended in this frame stay, because touches() must still report them.
  std::erase_if(s.touches, [&](const TrackedTouch& t) { return !Live(t.touch.phase) && t.frame < frame; });
  auto it = std::find_if(s.touches.begin(), s.touches.end(),
                         [&](const TrackedTouch& t) { return t.touch.fingerId == e.fingerId; });
  if (e.type == InputEvent::Type::TouchDown) {
    if (it == s.touches.end()) it = s.touches.insert(s.touches.end(), TrackedTouch{});
    *it = {{e.fingerId, e.position, {}, TouchPhase::Began}, frame};
    return;
  }
  if (it == s.touches.end() || !Live(it->touch.phase)) return;  // nothing down under that finger
  Touch& t = it->touch;
  if (e.type == InputEvent::Type::TouchMove) {
    // From x 100, moves to 104 and 110 in one frame give 4, then 6 + 4 = 10. A delta left from an
    // earlier frame is not added.
    Vector3 delta = e.position - t.position;
    if (it->frame == frame) delta = delta + t.deltaPosition;  // several moves in one frame add up
    t.position = e.position;
    // The position is already updated, so movement in the first frame shows there and not in
    // deltaPosition, and the next delta is measured from it.
    if (t.phase == TouchPhase::Began && it->frame == frame) return;  // still beginning in this frame
    t.deltaPosition = delta;
    t.phase = TouchPhase::Moved;
  } else {
    // A touch that began in this frame ends in the next, so that its Began is seen.
    if (t.phase == TouchPhase::Began && it->frame == frame) {
      // Until the posted copy is applied the touch stays live, and so keeps "Fire1" held.
      Input::Inject(e);
      return;
    }
    t.position = e.position;
    t.deltaPosition = {};
    t.phase = e.type == InputEvent::Type::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
  }
  it->frame = frame;
}

bool IsMouseKey(KeyCode key) { return key >= KeyCode::Mouse0 && key <= KeyCode::Mouse2; }

// A keystroke of this frame; the last frame's are forgotten first, their
// room kept.
void Stroke(InputState& s, std::int64_t frame, KeyCode key, const std::string& text) {
  if (s.keystrokesFrame != frame) {
    s.keystrokes.clear();
    s.keystrokesFrame = frame;
  }
  auto held = [&](KeyCode a, KeyCode b) { return s.keys[a].held || s.keys[b].held; };
  s.keystrokes.push_back({key, text, held(KeyCode::LeftShift, KeyCode::RightShift),
                          held(KeyCode::LeftControl, KeyCode::RightControl)});
}

void Apply(const InputEvent& e) {
  InputState& s = State();
  std::int64_t frame = Frame();
  switch (e.type) {
    case InputEvent::Type::KeyDown:
    case InputEvent::Type::KeyUp:
      if (e.hasPosition) s.mouse = e.position;
      s.keys[e.key].Set(e.type == InputEvent::Type::KeyDown, frame);
      // The switch was set just before, so pressing Left Shift gives a keystroke whose `shift` is
      // already true. A second KeyDown for a held key adds a keystroke too, although Set ignores
      // it.
      if (e.type == InputEvent::Type::KeyDown && !IsMouseKey(e.key)) Stroke(s, frame, e.key, {});
      break;
    case InputEvent::Type::KeyRepeat: Stroke(s, frame, e.key, {}); break;
    case InputEvent::Type::Text:
      Stroke(s, frame, KeyCode::None, e.text);
      s.composition.clear();  // committed
      break;
    case InputEvent::Type::Composition: s.composition = e.text; break;
    case InputEvent::Type::KeyboardText:
      if (!TouchScreenKeyboard::visible()) break;  // nothing on the screen to type it with
      Stroke(s, frame, KeyCode::None, e.text);
      s.composition.clear();
      break;
    case InputEvent::Type::MouseMove: s.mouse = e.position; break;
    case InputEvent::Type::Gyro: s.gyro = e.gyro; break;
    // The four touch types end up here. A new event type without its own case would too, and would
    // cancel the touch of its fingerId.
    default: ApplyTouch(s, e, frame); break;
  }
  UpdateButtons(s, frame);
}

// Looks up without inserting. Null, for a key not in the map, reads as up in Held, DownNow and
// UpNow.
const Switch* FindKey(KeyCode key) {
  const InputState& s = State();
  auto it = s.keys.find(key);
  return it == s.keys.end() ? nullptr : &it->second;
}

const Switch* FindButton(const std::string& name) {
  for (std::size_t i = 0; i < kButtons.size(); ++i)
    if (name == kButtons[i].name) return &State().buttons[i];
  Log::Error("Input button " + name + " is not set up");
  return nullptr;
}

bool Held(const Switch* s) { return s && s->held; }
bool DownNow(const Switch* s) { return s && s->downFrame == Frame(); }
bool UpNow(const Switch* s) { return s && s->upFrame == Frame(); }

// Button 1 gives 323 + 1 = 324, Mouse1. Mouse buttons share the key map, so the key queries and
// anyKey see them as well.
KeyCode MouseKey(int button) { return KeyOffset(KeyCode::Mouse0, button); }

}  // namespace

InputEvent InputEvent::Key(KeyCode key, bool down) {
  InputEvent e;
  e.type = down ? Type::KeyDown : Type::KeyUp;
  e.key = key;
  return e;
}

InputEvent InputEvent::KeyRepeat(KeyCode key) {
  InputEvent e;
  e.type = Type::KeyRepeat;
  e.key = key;
  return e;
}

InputEvent InputEvent::Text(std::string text) {
  InputEvent e;
  e.type = Type::Text;
  e.text = std::move(text);
  return e;
}

InputEvent InputEvent::Composition(std::string text) {
  InputEvent e;
  e.type = Type::Composition;
  e.text = std::move(text);
  return e;
}

InputEvent InputEvent::KeyboardText(std::string text) {
  InputEvent e;
  e.type = Type::KeyboardText;
  e.text = std::move(text);
  return e;
}

// Built on Key, with the position added so that Apply moves the pointer before it stores the
// press.
InputEvent InputEvent::MouseButton(int button, bool down, Vector3 position) {
  InputEvent e = Key(MouseKey(button), down);
  e.position = position;
  e.hasPosition = true;
  return e;
}

InputEvent InputEvent::MouseMove(Vector3 position) {
  InputEvent e;
  e.type = Type::MouseMove;
  e.position = position;
  e.hasPosition = true;
  return e;
}

InputEvent InputEvent::TouchEvent(Type type, int fingerId, Vector3 position) {
  InputEvent e;
  e.type = type;
  e.fingerId = fingerId;
  e.position = position;
  e.hasPosition = true;
  return e;
}

InputEvent InputEvent::Gyroscope(const GyroReading& reading) {
  InputEvent e;
  e.type = Type::Gyro;
  e.gyro = reading;
  return e;
}

void Input::Inject(const InputEvent& event) {
  if (!Engine::Exists()) return;
  // The lambda holds its own copy, since the caller's event may be gone by the time the queue runs
  // it.
  Engine::Current().PostToMainThread([event] { Apply(event); });
}

bool Input::GetKey(KeyCode key) { return Held(FindKey(key)); }
bool Input::GetKeyDown(KeyCode key) { return DownNow(FindKey(key)); }
bool Input::GetKeyUp(KeyCode key) { return UpNow(FindKey(key)); }

bool Input::anyKey() {
  const InputState& s = State();
  return std::any_of(s.keys.begin(), s.keys.end(), [](const auto& k) { return k.second.held; });
}

bool Input::anyKeyDown() {
  const InputState& s = State();
  std::int64_t frame = Frame();
  return std::any_of(s.keys.begin(), s.keys.end(), [&](const auto& k) { return k.second.downFrame == frame; });
}

bool Input::GetMouseButton(int button) { return GetKey(MouseKey(button)); }
bool Input::GetMouseButtonDown(int button) { return GetKeyDown(MouseKey(button)); }
bool Input::GetMouseButtonUp(int button) { return GetKeyUp(MouseKey(button)); }
Vector3 Input::mousePosition() { return State().mouse; }

// Built anew on every call. touchCount and GetTouch go through it, so counts and indices agree as
// long as no event is applied in between.
std::vector<Touch> Input::touches() {
  std::vector<Touch> seen;
  std::int64_t frame = Frame();
  Touch t;
  for (const TrackedTouch& tracked : State().touches)
    if (SeenIn(tracked, frame, t)) seen.push_back(t);
  return seen;
}

int Input::touchCount() { return static_cast<int>(touches().size()); }

Touch Input::GetTouch(int index) {
  std::vector<Touch> all = touches();
  return index >= 0 && index < static_cast<int>(all.size()) ? all[index] : Touch{};
}

bool Input::GetButton(const std::string& name) { return Held(FindButton(name)); }
bool Input::GetButtonDown(const std::string& name) { return DownNow(FindButton(name)); }
bool Input::GetButtonUp(const std::string& name) { return UpNow(FindButton(name)); }

const std::vector<Keystroke>& Input::keystrokes() {
  const InputState& s = State();
  // The list is cleared by the next Stroke, not when the frame ends, so a stale one is recognised
  // by its frame and the empty `none` returned instead. Both live in the state, which keeps the
  // returned reference valid after the call.
  return s.keystrokesFrame == Frame() ? s.keystrokes : s.none;
}

std::string Input::inputString() {
  std::string typed;
  for (const Keystroke& k : keystrokes()) typed += k.text;
  return typed;
}

const std::string& Input::compositionString() { return State().composition; }
Rect Input::textInputRect() { return State().textInputRect; }
void Input::SetTextInputRect(Rect rect) { State().textInputRect = rect; }

bool Input::gyroEnabled() { return State().gyroEnabled; }
void Input::SetGyroEnabled(bool enabled) { State().gyroEnabled = enabled; }
GyroReading Input::gyro() { return State().gyro; }

void Input::Reset() {
  Raw() = InputState{};
  // Ties the cleared state to the running engine straight away.
  State();
}

}  // namespace engine
