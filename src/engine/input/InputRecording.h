#pragma once
// A run's input as text, so that it can be played back exactly: every input
// event with the frame it took effect in, and how far the clock moved before
// each frame. One fact a line, each beginning with its frame number
// (Engine::frameCount in that frame), never decreasing:
//
//   <frame> time <seconds>                 the clock's step before the frame
//   <frame> key-down <key> [<x> <y>]       also key-up; a KeyCode number, the
//                                          pointer position for mouse buttons
//   <frame> key-repeat <key>               the window repeating a held key
//   <frame> text [<text>]                  text typed; also composition, the
//                                          input method's text in progress, and
//                                          keyboard, text typed on a phone's
//                                          on-screen keyboard
//   <frame> mouse-move <x> <y>
//   <frame> touch-down <finger> <x> <y>    also touch-move, touch-up, touch-cancel
//   <frame> gyro <attitude x y z w> <rotation rate x y z> <gravity x y z>
//                <user acceleration x y z>
//
// Positions are screen pixels, origin at the bottom left. Numbers are
// written in their shortest exact form, so that a file read and written
// again is the same file. Text is its bytes, those up to the space, '%'
// and DEL written %XX (hex): "text a%20b%25" is "a b%". Blank lines and
// lines starting with '#' are skipped.
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

// Writes a recording line by line as the run goes; nothing is allocated
// per line.
class InputRecorder {
 public:
  // Writes the header comment.
  explicit InputRecorder(std::ostream& out);

  void RecordFrameTime(std::int64_t frame, double seconds);
  void Record(std::int64_t frame, const InputEvent& event);

 private:
  void Flush(char* end);
  // Appends " <text>" escaped, writing out full lines' worth as it goes.
  char* PutText(char* at, const std::string& text);

  std::ostream& out_;
  char line_[512];
};

struct RecordedEvent {
  std::int64_t frame = 0;
  InputEvent event;
};

// A recording read back, for a replay to ask frame by frame.
class InputReplay {
 public:
  // nullopt with `error` set ("<origin>:<line>: <reason>") for a text that is
  // not in the format.
  static std::optional<InputReplay> Parse(std::string_view text, const std::string& origin, std::string& error);
  static std::optional<InputReplay> Load(const std::string& path, std::string& error);

  // How far the clock moved before `frame`, when recorded.
  std::optional<double> FrameTime(std::int64_t frame) const;
  // The events of `frame`, in the order they came.
  std::span<const RecordedEvent> EventsOf(std::int64_t frame) const;

  const std::vector<RecordedEvent>& events() const { return events_; }

 private:
  struct FrameTimeEntry {
    std::int64_t frame;
    double seconds;
  };
  std::vector<FrameTimeEntry> times_;  // by frame
  std::vector<RecordedEvent> events_;  // by frame
};

}  // namespace engine
