/*
 * Drives the static Input state with injected events and checks what a component or the test
 * itself reads back. Inject only queues an event; the next Frame() applies it, so the tests follow
 * the order inject, Frame(), read. The state is shared by all the tests, so the fixture resets it
 * before each one, and the Fire1 table resets it again for each row. The last test works without
 * the fixture and builds its own engines, to show that held keys and queued events do not pass
 * from one engine to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "support/EngineFixture.h"

using engine::Input;
using engine::InputEvent;
using engine::KeyCode;
using engine::TouchPhase;
using engine::Vector3;

namespace {

class InputTest : public testing_support::EngineFixture {
 protected:
  // Runs after the EngineFixture constructor and before the test body. gtest builds a new fixture
  // for each test, so none of them starts with keys or touches left by another.
  InputTest() { Input::Reset(); }

  static void Touch(InputEvent::Type type, int finger, Vector3 at) {
    Input::Inject(InputEvent::TouchEvent(type, finger, at));
  }
};

// What a component saw of the input in the frames it ran in.
class InputProbe final : public engine::Component {
 public:
  // One entry per Update, with an empty string for a frame in which Space did nothing, so the
  // index tells which frame an entry belongs to.
  std::vector<std::string> seen;

 protected:
  void Update() override {
    // The words are appended in the fixed order down, held, up, each with a trailing space; the
    // expected strings must match both.
    std::string s;
    if (Input::GetKeyDown(KeyCode::Space)) s += "down ";
    if (Input::GetKey(KeyCode::Space)) s += "held ";
    if (Input::GetKeyUp(KeyCode::Space)) s += "up ";
    seen.push_back(s);
  }
};

TEST_F(InputTest, EventsTakeEffectAtTheNextFrameAndDownAndUpLastOneFrame) {
  auto* probe = engine::GameObject::Create("probe")->AddComponent<InputProbe>();
  // This first frame has no input and gives the leading empty entry. Six frames run in all,
  // matching the six entries compared at the end.
  Frame();
  Input::Inject(InputEvent::Key(KeyCode::Space, true));
  EXPECT_FALSE(Input::GetKey(KeyCode::Space)) << "not before the next frame";
  Frame();
  Frame();
  Input::Inject(InputEvent::Key(KeyCode::Space, false));
  Frame();
  Frame();
  // Pressed and released between the same two frames: both edges are seen, the key is not held.
  Input::Inject(InputEvent::Key(KeyCode::Space, true));
  Input::Inject(InputEvent::Key(KeyCode::Space, false));
  Frame();
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"", "down held ", "held ", "up ", "", "down up "}));
}

TEST_F(InputTest, AFramesKeystrokesComeInOrderWithTheirModifiers) {
  // Turns each keystroke into a short string: the modifiers, then the text in quotes if the stroke
  // has no key, or else the key's number. The std::string around the shift part is needed because
  // two plain literals cannot be joined with +.
  auto strokes = [] {
    std::vector<std::string> seen;
    for (const engine::Keystroke& k : Input::keystrokes())
      seen.push_back((k.control ? "ctrl+" : "") + std::string(k.shift ? "shift+" : "") +
                     (k.key == KeyCode::None ? "'" + k.text + "'" : std::to_string(static_cast<int>(k.key))));
    return seen;
  };
  // Eleven events give seven keystrokes: the three key releases and the mouse button leave none,
  // while a repeat counts like a press. A modifier's own press already carries that modifier,
  // hence "shift+304" and "ctrl+305".
  Input::Inject(InputEvent::Text("h"));
  Input::Inject(InputEvent::Key(KeyCode::LeftShift, true));
  Input::Inject(InputEvent::Key(KeyCode::LeftArrow, true));
  Input::Inject(InputEvent::KeyRepeat(KeyCode::LeftArrow));
  Input::Inject(InputEvent::Key(KeyCode::LeftShift, false));
  Input::Inject(InputEvent::Key(KeyCode::LeftArrow, false));
  Input::Inject(InputEvent::Key(KeyCode::RightControl, true));
  Input::Inject(InputEvent::Key(KeyCode::A, true));
  Input::Inject(InputEvent::Key(KeyCode::RightControl, false));
  Input::Inject(InputEvent::MouseButton(0, true, {}));
  // These are the UTF-8 bytes of one accented letter and an exclamation mark. One text event stays
  // one keystroke, however many characters it holds.
  Input::Inject(InputEvent::Text("\xc3\xa9!"));
  Frame();
  // Each as its modifiers were when it came, though both are up again by the frame.
  EXPECT_EQ(strokes(), (std::vector<std::string>{"'h'", "shift+304", "shift+276", "shift+276", "ctrl+305",
                                                 "ctrl+97", "'\xc3\xa9!'"}));
  // Only the text events are joined here, in order; the press of A with control held adds no
  // letter.
  EXPECT_EQ(Input::inputString(), "h\xc3\xa9!");
  Frame();
  EXPECT_TRUE(strokes().empty()) << "the next frame has none of them";
  EXPECT_EQ(Input::inputString(), "");
}

TEST_F(InputTest, TheCompositionLastsUntilReplacedOrCommitted) {
  Input::Inject(InputEvent::Composition("n"));
  Frame();
  EXPECT_EQ(Input::compositionString(), "n");
  Input::Inject(InputEvent::Composition("ni"));
  Frame();
  Frame();
  EXPECT_EQ(Input::compositionString(), "ni") << "it lasts from frame to frame";
  // Committed text ends the composition by itself: no empty Composition event is injected here,
  // yet the composition string must be gone in the same frame that delivers the text.
  Input::Inject(InputEvent::Text("\xe4\xbd\xa0"));
  Frame();
  EXPECT_EQ(Input::compositionString(), "") << "committed";
  EXPECT_EQ(Input::inputString(), "\xe4\xbd\xa0");
  // Both arrive in one frame and the later one wins, so "x" is never visible after a Frame().
  Input::Inject(InputEvent::Composition("x"));
  Input::Inject(InputEvent::Composition(""));
  Frame();
  EXPECT_EQ(Input::compositionString(), "") << "given up";
}

TEST_F(InputTest, MouseButtonsAreKeysAndMoveThePointer) {
  // The button event carries a position, so the pointer moves to (10, 20) without any MouseMove.
  Input::Inject(InputEvent::MouseButton(1, true, {10, 20, 0}));
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_TRUE(Input::GetKey(KeyCode::Mouse1));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), (Vector3{10, 20, 0}));
  EXPECT_TRUE(Input::anyKeyDown());
  // A move alone must not disturb the button: it stays held from the frame before, while its down
  // edge has passed.
  Input::Inject(InputEvent::MouseMove({30, 40, 0}));
  Frame();
  EXPECT_FALSE(Input::GetMouseButtonDown(1));
  EXPECT_TRUE(Input::GetMouseButton(1));
  EXPECT_TRUE(Input::anyKey());
  EXPECT_FALSE(Input::anyKeyDown());
  EXPECT_EQ(Input::mousePosition(), (Vector3{30, 40, 0}));
}

TEST_F(InputTest, TouchPhasesFrameByFrame) {
  // One row is one frame. The rows form a single sequence on the same Input state, with no reset
  // between them, so a row's expectation depends on the rows above it and reordering them changes
  // the results.
  struct Step {
    const char* what;
    std::vector<InputEvent> events;
    int count;
    TouchPhase phase;     // of the first touch, when count > 0
    Vector3 position;
    // Movement since the previous frame, not since the last event: from (5, 5) through (7, 5) to
    // (8, 9) gives (3, 4).
    Vector3 delta;
  };
  using T = InputEvent::Type;
  // Finger 3 is used throughout although the touch is read at index 0, which keeps finger id and
  // list index apart.
  auto touch = [](T type, Vector3 at) { return InputEvent::TouchEvent(type, 3, at); };
  const std::vector<Step> steps = {
      {"down", {touch(T::TouchDown, {5, 5, 0})}, 1, TouchPhase::Began, {5, 5, 0}, {}},
      {"nothing new", {}, 1, TouchPhase::Stationary, {5, 5, 0}, {}},
      {"two moves add up", {touch(T::TouchMove, {7, 5, 0}), touch(T::TouchMove, {8, 9, 0})}, 1, TouchPhase::Moved,
       {8, 9, 0}, {3, 4, 0}},
      {"still again", {}, 1, TouchPhase::Stationary, {8, 9, 0}, {}},
      {"lifted", {touch(T::TouchUp, {8, 9, 0})}, 1, TouchPhase::Ended, {8, 9, 0}, {}},
      {"gone", {}, 0, {}, {}, {}},
      // A tap shorter than a frame: its Began is seen first, its end in the next frame.
      {"tap down", {touch(T::TouchDown, {1, 1, 0}), touch(T::TouchUp, {1, 1, 0})}, 1, TouchPhase::Began, {1, 1, 0}, {}},
      {"tap end", {}, 1, TouchPhase::Ended, {1, 1, 0}, {}},
      {"down again", {touch(T::TouchDown, {2, 2, 0})}, 1, TouchPhase::Began, {2, 2, 0}, {}},
      {"cancelled", {touch(T::TouchCancel, {2, 2, 0})}, 1, TouchPhase::Canceled, {2, 2, 0}, {}},
      {"move after the end is ignored", {touch(T::TouchMove, {4, 4, 0})}, 0, {}, {}, {}},
  };
  for (const Step& step : steps) {
    for (const InputEvent& e : step.events) Input::Inject(e);
    Frame();
    SCOPED_TRACE(step.what);
    // Stops the test on a mismatch, because GetTouch(0) below relies on the count and the later
    // rows rely on this one.
    ASSERT_EQ(Input::touchCount(), step.count);
    // Rows without a touch hold only placeholder values for phase, position and delta, so these
    // are not compared.
    if (step.count == 0) continue;
    engine::Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 3);
    EXPECT_EQ(t.phase, step.phase);
    EXPECT_EQ(t.position, step.position);
    EXPECT_EQ(t.deltaPosition, step.delta);
  }
}

TEST_F(InputTest, TwoFingersAreTrackedApart) {
  Touch(InputEvent::Type::TouchDown, 0, {1, 1, 0});
  Frame();
  Touch(InputEvent::Type::TouchDown, 1, {9, 9, 0});
  // Finger 1's event comes first in this frame, yet finger 0 stays at index 0 because it has been
  // down since the frame before.
  Touch(InputEvent::Type::TouchMove, 0, {2, 1, 0});
  Frame();
  std::vector<engine::Touch> all = Input::touches();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].phase, TouchPhase::Moved);
  EXPECT_EQ(all[1].fingerId, 1);
  EXPECT_EQ(all[1].phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(5).fingerId, 0) << "out of range gives a default touch";
}

TEST_F(InputTest, Fire1IsOneSwitchWiredToTheLeftButtonTouchesAndLeftCtrl) {
  // Each row stands alone, unlike the touch steps above. The switch goes down when its first
  // source is pressed and up when its last one is let go: with left ctrl held, pressing the left
  // button gives down false, held true, up false.
  struct Case {
    const char* what;
    std::vector<InputEvent> before;  // applied a frame earlier
    std::vector<InputEvent> now;
    bool down, held, up;
  };
  using T = InputEvent::Type;
  auto key = [](KeyCode k, bool down) { return InputEvent::Key(k, down); };
  auto mouse = [](int b, bool down) { return InputEvent::MouseButton(b, down, {}); };
  auto touch = [](T type) { return InputEvent::TouchEvent(type, 0, {}); };
  const std::vector<Case> cases = {
      {"left button", {}, {mouse(0, true)}, true, true, false},
      {"right button is not Fire1", {}, {mouse(1, true)}, false, false, false},
      {"left ctrl", {}, {key(KeyCode::LeftControl, true)}, true, true, false},
      {"right ctrl is not Fire1", {}, {key(KeyCode::RightControl, true)}, false, false, false},
      {"a touch", {}, {touch(T::TouchDown)}, true, true, false},
      {"a second source while one is held", {key(KeyCode::LeftControl, true)}, {mouse(0, true)}, false, true, false},
      {"one of two sources let go", {key(KeyCode::LeftControl, true), mouse(0, true)}, {mouse(0, false)}, false, true,
       false},
      {"let go", {mouse(0, true)}, {mouse(0, false)}, false, false, true},
      {"touch lifted", {touch(T::TouchDown)}, {touch(T::TouchUp)}, false, false, true},
      {"clicked between two frames", {}, {mouse(0, true), mouse(0, false)}, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Input::Reset();
    for (const InputEvent& e : c.before) Input::Inject(e);
    // This frame uses up the edges of the earlier events, so that only the events in `now` can
    // produce the down and up checked below. It also runs when `before` is empty.
    Frame();
    for (const InputEvent& e : c.now) Input::Inject(e);
    Frame();
    EXPECT_EQ(Input::GetButtonDown("Fire1"), c.down);
    EXPECT_EQ(Input::GetButton("Fire1"), c.held);
    EXPECT_EQ(Input::GetButtonUp("Fire1"), c.up);
  }
}

TEST_F(InputTest, OtherButtonsAndUnknownNames) {
  // The back key arrives as Escape, and the Cancel button answers to it.
  Input::Inject(InputEvent::Key(Input::backKey, true));
  Frame();
  EXPECT_TRUE(Input::GetButtonDown("Cancel"));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_FALSE(Input::GetButton("Jump"));
  // Must be checked before asking for "Fly": a known button that is not pressed is silently false,
  // while an unknown name is also false but logs an error.
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(Input::GetButton("Fly"));
  EXPECT_TRUE(Logged(engine::LogType::Error, "Input button Fly is not set up"));
}

TEST_F(InputTest, GyroStandInLiesStillUntilToldOtherwise) {
  EXPECT_FALSE(Input::gyroEnabled());
  // Read while the gyro is still disabled: the reading is already a valid resting pose, with
  // gravity along -z and no rotation.
  engine::GyroReading rest = Input::gyro();
  EXPECT_EQ(rest.attitude.w, 1);
  EXPECT_EQ(rest.gravity, (Vector3{0, 0, -1}));
  EXPECT_EQ(rest.rotationRate, (Vector3{}));
  Input::SetGyroEnabled(true);
  engine::GyroReading tilted;
  tilted.rotationRate = {0.5f, 0, 0};
  tilted.gravity = {0, -1, 0};
  // A reading travels the same way as a key, through Inject and the next Frame(), and replaces
  // both the rotation rate and the gravity seen at rest.
  Input::Inject(InputEvent::Gyroscope(tilted));
  Frame();
  EXPECT_TRUE(Input::gyroEnabled());
  EXPECT_EQ(Input::gyro().rotationRate, (Vector3{0.5f, 0, 0}));
  EXPECT_EQ(Input::gyro().gravity, (Vector3{0, -1, 0}));
}

// Uses plain TEST because the fixture's own engine would get in the way: the test needs a moment
// when no engine exists.
TEST(InputWithoutEngineTest, ANewEngineStartsWithNothingHeld) {
  auto first = std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>());
  Input::Inject(InputEvent::Key(KeyCode::A, true));
  first->Tick();
  EXPECT_TRUE(Input::GetKey(KeyCode::A));
  first.reset();
  EXPECT_FALSE(Input::GetKey(KeyCode::A)) << "no engine, no input";
  Input::Inject(InputEvent::Key(KeyCode::Z, true));  // dropped: there is no frame to deliver it to
  auto second = std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>());
  // After this tick A would show if the held state had outlived the first engine, and Z if an
  // event injected between the engines had been kept.
  second->Tick();
  EXPECT_FALSE(Input::GetKey(KeyCode::A));
  EXPECT_FALSE(Input::GetKey(KeyCode::Z));
}

}  // namespace
