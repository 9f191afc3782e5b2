// An input recording (engine::InputReplay::Parse): a text that is not one is
// refused with its place named; one that is, written again by the recorder,
// reads back to the same frame times and events, frame by frame.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/input/InputRecording.h"

namespace {

using engine::InputEvent;
using engine::InputReplay;
using engine::RecordedEvent;

bool SameVector(engine::Vector3 a, engine::Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The parts of an event its line holds.
bool SameEvent(const InputEvent& a, const InputEvent& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case InputEvent::Type::KeyDown:
    case InputEvent::Type::KeyUp:
      return a.key == b.key && a.hasPosition == b.hasPosition &&
             (!a.hasPosition || (a.position.x == b.position.x && a.position.y == b.position.y));
    case InputEvent::Type::MouseMove: return a.position.x == b.position.x && a.position.y == b.position.y;
    case InputEvent::Type::Gyro: {
      const auto &g = a.gyro, &h = b.gyro;
      return g.attitude.x == h.attitude.x && g.attitude.y == h.attitude.y && g.attitude.z == h.attitude.z &&
             g.attitude.w == h.attitude.w && SameVector(g.rotationRate, h.rotationRate) &&
             SameVector(g.gravity, h.gravity) && SameVector(g.userAcceleration, h.userAcceleration);
    }
    default: return a.fingerId == b.fingerId && a.position.x == b.position.x && a.position.y == b.position.y;
  }
}

// The numbers lines begin with: every frame the recording can speak of.
std::set<std::int64_t> FramesNamed(std::string_view text) {
  std::set<std::int64_t> frames;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    const std::size_t first = line.find_first_not_of(" \t\r");
    std::int64_t frame = 0;
    if (first != std::string_view::npos &&
        std::from_chars(line.data() + first, line.data() + line.size(), frame).ec == std::errc())
      frames.insert(frame);
  }
  return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto replay = InputReplay::Parse(text, "run.rec", error);
  if (!replay) {
    fuzz::Check(error.starts_with("run.rec:"), "a refused recording names the place");
    return 0;
  }
  // Written as a run records: each frame's time, then its events.
  std::ostringstream written;
  engine::InputRecorder recorder(written);
  const std::set<std::int64_t> frames = FramesNamed(text);
  for (std::int64_t frame : frames) {
    if (auto seconds = replay->FrameTime(frame)) recorder.RecordFrameTime(frame, *seconds);
    for (const RecordedEvent& e : replay->EventsOf(frame)) recorder.Record(frame, e.event);
  }
  auto again = InputReplay::Parse(written.str(), "written", error);
  fuzz::Check(again.has_value(), "a written recording reads back");
  fuzz::Check(again->events().size() == replay->events().size(), "a written recording has every event");
  for (std::int64_t frame : frames) {
    const auto before = replay->EventsOf(frame), after = again->EventsOf(frame);
    fuzz::Check(before.size() == after.size(), "a frame keeps its events");
    for (std::size_t i = 0; i < before.size(); ++i)
      fuzz::Check(SameEvent(before[i].event, after[i].event), "an event reads back as it was");
    fuzz::Check(replay->FrameTime(frame) == again->FrameTime(frame), "a frame keeps its time");
  }
  return 0;
}
