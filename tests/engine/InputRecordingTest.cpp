// A recording read back is what was recorded, written again it is the same
// text, a text out of the format is refused naming its line, and a replay
// gives the game the same input, frame by frame, as the run it recorded.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/input/Input.h"
#include "engine/input/InputRecording.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

using engine::InputEvent;
using engine::InputRecorder;
using engine::InputReplay;
using engine::KeyCode;
using Type = engine::InputEvent::Type;

namespace {

// Exact equality with no tolerance: the format has to bring back the same float, so a value off in
// its last digit must fail. A NaN component would make a vector unequal even to itself.
bool SameVector(engine::Vector3 a, engine::Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// hasPosition is compared besides the position, since a button released at 0, 0 and an event
// without a position can hold the same zeros. The gyro fields are compared whatever the type, so
// other events must come back with theirs unchanged too.
bool SameEvent(const InputEvent& a, const InputEvent& b) {
  const auto& g = a.gyro;
  const auto& h = b.gyro;
  return a.type == b.type && a.key == b.key && a.text == b.text && a.fingerId == b.fingerId &&
         SameVector(a.position, b.position) &&
         a.hasPosition == b.hasPosition && g.attitude.x == h.attitude.x && g.attitude.y == h.attitude.y &&
         g.attitude.z == h.attitude.z && g.attitude.w == h.attitude.w && SameVector(g.rotationRate, h.rotationRate) &&
         SameVector(g.gravity, h.gravity) && SameVector(g.userAcceleration, h.userAcceleration);
}

// Holds values that a short decimal would spoil, such as 1.0f / 3 and 1e-7f, so a writer that
// rounds to a few digits is caught. The four attitude components all differ, so a swapped pair
// shows as well.
engine::GyroReading Tilted() {
  engine::GyroReading reading;
  reading.attitude = {0.1f, -0.2f, 0.3f, 0.927362f};
  reading.rotationRate = {1e-7f, 2.5f, -3};
  reading.gravity = {0, -0.70710677f, -0.70710677f};
  reading.userAcceleration = {0.125f, 0, 1.0f / 3};
  return reading;
}

// Fixes the name to input.rec, which the expected messages below start with. On a refusal the
// result is empty and error holds the message.
std::optional<InputReplay> Parse(const std::string& text, std::string& error) {
  return InputReplay::Parse(text, "input.rec", error);
}

// Records a list, reads the text back and compares, then records what was read and compares the
// two texts. The first half finds a value lost in writing or reading; the second finds a writer
// whose output changes after one round trip.
TEST(InputRecordingTest, EveryKindOfEventAndFrameTimeComesBackExactly) {
  // Frames never go down here, because the reader refuses a line whose frame is before the last
  // one. Several events share a frame to check that their order is kept, and frames 3, 4 and 8
  // have none.
  const std::vector<engine::RecordedEvent> events{
      {1, InputEvent::Key(KeyCode::A, true)},
      {1, InputEvent::MouseMove({640.25f, 0.1f, 0})},
      {2, InputEvent::MouseButton(1, true, {3, 719, 0})},
      {2, InputEvent::Key(KeyCode::A, false)},
      {5, InputEvent::TouchEvent(Type::TouchDown, 0, {10.5f, 20, 0})},
      {5, InputEvent::TouchEvent(Type::TouchDown, 1, {1e6f, 1e-6f, 0})},
      {6, InputEvent::TouchEvent(Type::TouchMove, 1, {11, 21, 0})},
      {7, InputEvent::TouchEvent(Type::TouchUp, 0, {12, 22, 0})},
      {7, InputEvent::TouchEvent(Type::TouchCancel, 1, {-4, -5, 0})},
      {9, InputEvent::Gyroscope(Tilted())},
      {9, InputEvent::MouseButton(0, false, {0, 0, 0})},
      {10, InputEvent::KeyRepeat(KeyCode::Backspace)},
      {10, InputEvent::Text("a b%\n\t\x7f")},
      {10, InputEvent::Text("\xe5\x90\x8d\xff")},  // bytes as they are, valid UTF-8 or not
      {11, InputEvent::Composition("ni hao")},
      {11, InputEvent::Composition("")},
      {11, InputEvent::KeyboardText("on the phone")},
      {12, InputEvent::Text(std::string(2000, ' '))},  // longer than a line's buffer
  };
  // Sorted by frame, as the merging loop below needs. Frame 2 takes 0 seconds, which is a valid
  // time and not the same as having none.
  const std::vector<std::pair<std::int64_t, double>> times{{1, 1.0 / 30}, {2, 0}, {5, 0.1}, {9, 1e-9}};
  std::ostringstream first;
  {
    // The inner scope ends the recorder before the text is read, so whatever it writes up to its
    // destruction is in there.
    InputRecorder recorder(first);
    std::size_t t = 0;
    for (const auto& recorded : events) {
      // Merges the two sorted lists: each time up to the event's frame is written before the
      // event. At the first event of frame 5 this writes the time 0.1 of frame 5, then the touch.
      // A time after the last event's frame would never be written, so the list of times must end
      // by frame 12.
      for (; t < times.size() && times[t].first <= recorded.frame; ++t)
        recorder.RecordFrameTime(times[t].first, times[t].second);
      recorder.Record(recorded.frame, recorded.event);
    }
  }

  std::string error;
  auto replay = Parse(first.str(), error);
  // Stops the test on a refusal, since the replay is dereferenced from here on.
  ASSERT_TRUE(replay) << error;
  // Must hold before the loop indexes both lists by the same i.
  ASSERT_EQ(replay->events().size(), events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(replay->events()[i].frame, events[i].frame) << "event " << i;
    EXPECT_TRUE(SameEvent(replay->events()[i].event, events[i].event)) << "event " << i;
  }
  // The doubles are compared exactly, and an empty result is unequal to any number, so a lost time
  // line fails here too.
  for (auto [frame, seconds] : times) EXPECT_EQ(replay->FrameTime(frame), seconds) << "frame " << frame;
  EXPECT_FALSE(replay->FrameTime(3)) << "a frame without a time line";
  EXPECT_EQ(replay->EventsOf(5).size(), 2u);
  // Frame 3 lies in a gap between events and frame 13 past the last one; both give an empty range
  // rather than an error.
  EXPECT_TRUE(replay->EventsOf(3).empty());
  EXPECT_TRUE(replay->EventsOf(13).empty());
  // Pins the escaping itself, which a round trip alone can't: space, percent, newline, tab and DEL
  // become % and two upper-case hex digits, while plain letters stay as they are.
  EXPECT_NE(first.str().find("10 text a%20b%25%0A%09%7F\n"), std::string::npos) << first.str();
  EXPECT_NE(first.str().find("11 keyboard on%20the%20phone\n"), std::string::npos) << first.str();

  // Written again from what was read: the same text.
  std::ostringstream second;
  {
    InputRecorder recorder(second);
    std::size_t t = 0;
    for (const auto& recorded : replay->events()) {
      // Only the frame numbers come from the list; the seconds are the ones the replay read, so a
      // time that changed on the way would change the second text.
      for (; t < times.size() && times[t].first <= recorded.frame; ++t)
        recorder.RecordFrameTime(times[t].first, *replay->FrameTime(times[t].first));
      recorder.Record(recorded.frame, recorded.event);
    }
  }
  EXPECT_EQ(second.str(), first.str());
}

// What the recorder need not write but the reader must accept: tabs and runs of spaces, spaces
// before the frame number, a CRLF line end, and a last line without a newline.
TEST(InputRecordingTest, HandWrittenTextWithCommentsBlankLinesAndSpacing) {
  std::string error;
  auto replay = Parse("# a comment\n\n3\ttime  0.5\r\n  3 key-down 32\n# 4 key-up 32\n4 key-up 32", error);
  ASSERT_TRUE(replay) << error;
  EXPECT_EQ(replay->FrameTime(3), 0.5);
  // The commented-out key-up must not count: if it did, there would be three events.
  ASSERT_EQ(replay->events().size(), 2u);
  EXPECT_EQ(replay->events()[1].frame, 4);
  EXPECT_EQ(replay->events()[1].event.type, Type::KeyUp);
  EXPECT_EQ(replay->events()[1].event.key, KeyCode::Space);
  // Without x y the event has to say that it has no position, rather than claim one at 0, 0.
  EXPECT_FALSE(replay->events()[1].event.hasPosition);
}

// Compares the whole message, so the line number, the quoted word and the description of what the
// event takes are all part of the contract.
TEST(InputRecordingTest, MalformedLinesAreRefusedNamingTheLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases{
      {"x key-down 97", "input.rec:1: a frame number (1 or more) expected, not \"x\""},
      {"0 key-down 97", "input.rec:1: a frame number (1 or more) expected, not \"0\""},
      {"-2 key-down 97", "input.rec:1: a frame number (1 or more) expected, not \"-2\""},
      {"1.5 time 0.1", "input.rec:1: a frame number (1 or more) expected, not \"1.5\""},
      {"# header\n7", "input.rec:2: \"time\" or an event expected after the frame number"},
      {"1 jump", "input.rec:1: unknown event \"jump\""},
      {"1 KEY-DOWN 97", "input.rec:1: unknown event \"KEY-DOWN\""},
      {"3 key-down 97\n2 key-up 97", "input.rec:2: frame 2 comes after frame 3"},
      {"1 time", "input.rec:1: time takes one number of seconds, 0 or more"},
      {"1 time -0.1", "input.rec:1: time takes one number of seconds, 0 or more"},
      {"1 time 0.1 0.2", "input.rec:1: time takes one number of seconds, 0 or more"},
      {"1 time nan", "input.rec:1: time takes one number of seconds, 0 or more"},
      {"1 time 0.1\n1 time 0.2", "input.rec:2: frame 1 has its time already"},
      {"1 key-down", "input.rec:1: key-down takes a key number, then optionally x y"},
      {"1 key-up a", "input.rec:1: key-up takes a key number, then optionally x y"},
      {"1 key-down -1", "input.rec:1: key-down takes a key number, then optionally x y"},
      {"1 key-down 323 5", "input.rec:1: key-down takes a key number, then optionally x y"},
      {"1 key-down 323 5 y", "input.rec:1: key-down takes a key number, then optionally x y"},
      {"1 mouse-move 1", "input.rec:1: mouse-move takes x y"},
      {"1 mouse-move 1 2 3", "input.rec:1: mouse-move takes x y"},
      {"1 mouse-move 1 inf", "input.rec:1: mouse-move takes x y"},
      {"1 mouse-move 1e99 2", "input.rec:1: mouse-move takes x y"},
      {"1 touch-down 1 2", "input.rec:1: touch-down takes a finger number and x y"},
      {"1 touch-move f 1 2", "input.rec:1: touch-move takes a finger number and x y"},
      {"1 touch-up 0.5 1 2", "input.rec:1: touch-up takes a finger number and x y"},
      {"1 touch-cancel 0 1 2 3", "input.rec:1: touch-cancel takes a finger number and x y"},
      {"1 key-repeat", "input.rec:1: key-repeat takes a key number"},
      {"1 key-repeat 8 9", "input.rec:1: key-repeat takes a key number"},
      {"1 text a b", "input.rec:1: text takes its text, with spaces, '%' and control characters written %XX"},
      {"1 text a%2", "input.rec:1: text takes its text, with spaces, '%' and control characters written %XX"},
      {"1 composition %zz", "input.rec:1: composition takes its text, with spaces, '%' and control characters "
                            "written %XX"},
      {"1 gyro 0 0 0 1", "input.rec:1: gyro takes 13 numbers: attitude x y z w, rotation rate, gravity and user "
                         "acceleration x y z"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so a message left by the one before can't pass for this one's.
    std::string error;
    EXPECT_FALSE(Parse(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(InputRecordingTest, LoadNamesAMissingFile) {
  testing_support::TempDir dir;
  std::string error;
  EXPECT_FALSE(InputReplay::Load(dir / "none.rec", error));
  // A prefix test: rfind from position 0 matches at the very start or not at all. The reason after
  // the colon is left open.
  EXPECT_EQ(error.rfind(dir / "none.rec: ", 0), 0u) << error;
  dir.Write("bad.rec", "1 time 0.1\n\n2 hop\n");
  EXPECT_FALSE(InputReplay::Load(dir / "bad.rec", error));
  EXPECT_EQ(error, dir / "bad.rec:3: unknown event \"hop\"");
}

// What the game reads of the input in one frame.
struct InputSnapshot {
  std::int64_t frame;
  double time;
  bool keyA, keyADown, keyAUp, fire1, fire1Down, fire1Up;
  float mouseX, mouseY;
  std::vector<engine::Touch> touches;
  float gravityY;

  // Checks the sizes first, as the loop indexes both lists by the same i. Touches are compared by
  // finger, phase, position and movement only.
  friend bool operator==(const InputSnapshot& a, const InputSnapshot& b) {
    if (a.touches.size() != b.touches.size()) return false;
    for (std::size_t i = 0; i < a.touches.size(); ++i) {
      const auto &s = a.touches[i], &t = b.touches[i];
      if (s.fingerId != t.fingerId || s.phase != t.phase || !SameVector(s.position, t.position) ||
          !SameVector(s.deltaPosition, t.deltaPosition))
        return false;
    }
    // The times can be compared exactly because both runs add up the same steps in the same order.
    return a.frame == b.frame && a.time == b.time && a.keyA == b.keyA && a.keyADown == b.keyADown &&
           a.keyAUp == b.keyAUp && a.fire1 == b.fire1 && a.fire1Down == b.fire1Down && a.fire1Up == b.fire1Up &&
           a.mouseX == b.mouseX && a.mouseY == b.mouseY && a.gravityY == b.gravityY;
  }
};

// Call it after Frame, while that frame's input state still stands. The values fill the struct by
// position, so their order must follow its fields: two swapped bools would still compile.
InputSnapshot Snapshot() {
  using engine::Input;
  const auto mouse = Input::mousePosition();
  return {engine::Time::frameCount(),   engine::Time::unscaledTime(),   Input::GetKey(KeyCode::A),
          Input::GetKeyDown(KeyCode::A), Input::GetKeyUp(KeyCode::A),   Input::GetButton("Fire1"),
          Input::GetButtonDown("Fire1"), Input::GetButtonUp("Fire1"),   mouse.x,
          mouse.y,                       Input::touches(),               Input::gyro().gravity.y};
}

class InputReplayTest : public testing_support::EngineFixture {};

// Runs the script once while recording it and taking a snapshot after each frame, then repeats the
// run from the text alone and compares the snapshots one by one.
TEST_F(InputReplayTest, AReplayGivesTheGameTheRecordedInputFrameByFrame) {
  // A run with uneven frame times, events between frames, and several in one gap.
  const std::vector<std::vector<InputEvent>> script{
      {InputEvent::Key(KeyCode::A, true)},
      {},
      {InputEvent::Key(KeyCode::A, false), InputEvent::MouseMove({100, 200, 0})},
      {InputEvent::MouseButton(0, true, {101, 201, 0}), InputEvent::TouchEvent(Type::TouchDown, 0, {5, 5, 0})},
      {InputEvent::TouchEvent(Type::TouchMove, 0, {7, 9, 0}), InputEvent::TouchEvent(Type::TouchMove, 0, {8, 12, 0})},
      {InputEvent::MouseButton(0, false, {102, 202, 0}), InputEvent::Gyroscope(Tilted())},
      {InputEvent::TouchEvent(Type::TouchUp, 0, {8, 12, 0}), InputEvent::Key(KeyCode::A, true),
       InputEvent::Key(KeyCode::A, false)},
      {},
  };
  // One step for each entry of the script. They are uneven so that a step replayed on the wrong
  // frame shows in the time.
  const double steps[] = {0.016, 0.05, 0.0333, 0.02, 0.1, 0.001, 0.04, 0.0333};

  std::ostringstream text;
  std::vector<InputSnapshot> recorded;
  {
    InputRecorder recorder(text);
    for (std::size_t i = 0; i < script.size(); ++i) {
      // Events injected between frames are read by the frame about to run, so they are recorded
      // under its number, one above the current count.
      const std::int64_t next = engine->frameCount() + 1;
      recorder.RecordFrameTime(next, steps[i]);
      for (const auto& event : script[i]) {
        recorder.Record(next, event);
        engine::Input::Inject(event);
      }
      Frame(steps[i]);
      recorded.push_back(Snapshot());
    }
  }

  std::string error;
  auto replay = InputReplay::Parse(text.str(), "run.rec", error);
  ASSERT_TRUE(replay) << error;

  // A fresh engine and input, driven by the recording alone.
  engine.reset();
  // Input is reached through static calls, not through the engine object, so it is cleared
  // separately; otherwise the pointer left at 102, 202 could leak into the second run.
  engine::Input::Reset();
  auto manual = std::make_unique<engine::ManualClock>();
  // Taken before the move below empties manual. Without it, clock would still point at the first
  // run's clock.
  clock = manual.get();
  engine = std::make_unique<engine::Engine>(std::move(manual));
  for (std::size_t i = 0; i < script.size(); ++i) {
    const std::int64_t next = engine->frameCount() + 1;
    // The step comes from the replay, not from steps, so the text has to carry the timing too.
    auto step = replay->FrameTime(next);
    ASSERT_TRUE(step) << "frame " << next;
    for (const auto& event : replay->EventsOf(next)) engine::Input::Inject(event.event);
    Frame(*step);
    EXPECT_TRUE(Snapshot() == recorded[i]) << "frame " << next;
  }
  // The run did see the input, so the comparison means something.
  EXPECT_TRUE(recorded[0].keyADown);
  EXPECT_TRUE(recorded[3].fire1Down);
  // A press and a release in one gap must both be seen in that single frame.
  EXPECT_TRUE(recorded[6].keyADown && recorded[6].keyAUp);
  ASSERT_EQ(recorded[4].touches.size(), 1u);
  // Two moves in one gap, to 7, 9 and on to 8, 12, leave one touch that has moved.
  EXPECT_EQ(recorded[4].touches[0].phase, engine::TouchPhase::Moved);
}

}  // namespace
