/*
 * Saves input events and frame times as lines of text and reads them back for replay.
 * InputRecorder builds a line in its fixed buffer and hands it to the stream; InputReplay::Parse
 * splits the text into lines and words, checks them and fills two lists. Both directions share the
 * table of event names, and ReadValues must take the values in the order Record writes them. Parse
 * refuses frames that go backwards, and FrameTime and EventsOf rely on that order for their binary
 * searches.
 */
#include "engine/input/InputRecording.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "engine/io/Files.h"

namespace engine {
namespace {

using Type = InputEvent::Type;

struct EventName {
  Type type;
  std::string_view name;
};
// Record writes these names and Parse looks them up, so changing one makes recordings that hold
// the old name fail as an unknown event.
constexpr std::array<EventName, 12> kEventNames{{
    {Type::KeyDown, "key-down"},
    {Type::KeyUp, "key-up"},
    {Type::KeyRepeat, "key-repeat"},
    {Type::Text, "text"},
    {Type::Composition, "composition"},
    {Type::KeyboardText, "keyboard"},
    {Type::MouseMove, "mouse-move"},
    {Type::TouchDown, "touch-down"},
    {Type::TouchMove, "touch-move"},
    {Type::TouchUp, "touch-up"},
    {Type::TouchCancel, "touch-cancel"},
    {Type::Gyro, "gyro"},
}};

std::string_view NameOf(Type type) {
  for (const auto& entry : kEventNames)
    if (entry.type == type) return entry.name;
  return "?";
}

// Appends " <value>" in its shortest exact form.
template <class T>
char* Put(char* at, char* end, T value) {
  *at++ = ' ';
  // The result points just past the last character, with no null added, so calls can be chained.
  // The locale has no influence.
  return std::to_chars(at, end, value).ptr;
}

char* PutVector(char* at, char* end, Vector3 v) { return Put(Put(Put(at, end, v.x), end, v.y), end, v.z); }

// '\r' counts as a space so that lines ending in "\r\n" parse like those ending in "\n".
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && IsSpace(line[at])) ++at;
    std::size_t start = at;
    while (at < line.size() && !IsSpace(line[at])) ++at;
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

template <class T>
bool Number(std::string_view word, T& out) {
  // from_chars stops at the first character that does not fit, so the end check is what refuses
  // "12x". It also reads "inf" and "nan", hence the finite test. Integers must be 0 or more;
  // floating-point values may be negative.
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  if (ec != std::errc() || end != word.data() + word.size()) return false;
  if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
  else return out >= 0;
}

// Spaces and newlines would split the text, and '%' starts an escape. Bytes from 0x80 up pass,
// which keeps UTF-8 as it is; the unsigned type matters, as negative chars would compare below '
// '.
bool Escaped(unsigned char c) { return c <= ' ' || c == '%' || c == 0x7F; }

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unescape(std::string_view word, std::string& out) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] != '%') {
      out += word[i];
      continue;
    }
    // "%20" gives 2 * 16 + 0 = 32, a space. An escape cut off by the end of the word, such as
    // "%2", leaves hi at -1, which makes lo -1 without reading past the word.
    const int hi = i + 2 < word.size() ? Hex(word[i + 1]) : -1, lo = hi >= 0 ? Hex(word[i + 2]) : -1;
    if (lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

// Reads the values after the event name into `event`; false when they are
// not what the event takes.
bool ReadValues(std::span<const std::string_view> values, InputEvent& event) {
  // Indexes `values` without a bounds check, so the cases below test the count before calling it.
  auto floats = [&](std::size_t first, std::span<float* const> into) {
    for (std::size_t i = 0; i < into.size(); ++i)
      if (!Number(values[first + i], *into[i])) return false;
    return true;
  };
  switch (event.type) {
    case Type::KeyRepeat: {
      int key = 0;
      if (values.size() != 1 || !Number(values[0], key)) return false;
      event.key = static_cast<KeyCode>(key);
      return true;
    }
    case Type::Text:
    case Type::Composition:
    // No word at all stands for an empty text; Record writes it that way.
    case Type::KeyboardText: return values.size() <= 1 && (values.empty() || Unescape(values[0], event.text));
    case Type::KeyDown:
    case Type::KeyUp: {
      int key = 0;
      // One value is a key alone, three are a key with a pointer position: "97" or "323 400 300".
      // Two are refused.
      if ((values.size() != 1 && values.size() != 3) || !Number(values[0], key)) return false;
      event.key = static_cast<KeyCode>(key);
      event.hasPosition = values.size() == 3;
      const std::array<float*, 2> at{&event.position.x, &event.position.y};
      return !event.hasPosition || floats(1, at);
    }
    case Type::MouseMove: {
      event.hasPosition = true;
      const std::array<float*, 2> at{&event.position.x, &event.position.y};
      return values.size() == 2 && floats(0, at);
    }
    case Type::TouchDown:
    case Type::TouchMove:
    case Type::TouchUp:
    case Type::TouchCancel: {
      event.hasPosition = true;
      const std::array<float*, 2> at{&event.position.x, &event.position.y};
      return values.size() == 3 && Number(values[0], event.fingerId) && floats(1, at);
    }
    case Type::Gyro: {
      GyroReading& g = event.gyro;
      // 4 + 3 * 3 = 13 values, in the order in which Record writes them.
      const std::array<float*, 13> all{&g.attitude.x,         &g.attitude.y,         &g.attitude.z,
                                       &g.attitude.w,         &g.rotationRate.x,     &g.rotationRate.y,
                                       &g.rotationRate.z,     &g.gravity.x,          &g.gravity.y,
                                       &g.gravity.z,          &g.userAcceleration.x, &g.userAcceleration.y,
                                       &g.userAcceleration.z};
      return values.size() == all.size() && floats(0, all);
    }
  }
  return false;
}

std::string Takes(Type type) {
  std::string name(NameOf(type));
  switch (type) {
    case Type::KeyDown:
    case Type::KeyUp: return name + " takes a key number, then optionally x y";
    case Type::KeyRepeat: return name + " takes a key number";
    case Type::Text:
    case Type::Composition:
    case Type::KeyboardText: return name + " takes its text, with spaces, '%' and control characters written %XX";
    case Type::MouseMove: return name + " takes x y";
    case Type::Gyro:
      return name + " takes 13 numbers: attitude x y z w, rotation rate, gravity and user acceleration x y z";
    default: return name + " takes a finger number and x y";
  }
}

}  // namespace

// The stream is held by reference and must outlive the recorder. The header line starts with '#',
// so Parse skips it.
InputRecorder::InputRecorder(std::ostream& out) : out_(out) {
  out_ << "# Holmfast input recording: <frame> time <seconds> | <frame> <event> <values>\n";
}

void InputRecorder::Flush(char* end) {
  *end++ = '\n';
  out_.write(line_, end - line_);
}

char* InputRecorder::PutText(char* at, const std::string& text) {
  char* const end = line_ + sizeof line_ - 1;
  *at++ = ' ';
  for (char c : text) {
    // An escape takes 3 bytes, so with fewer left the buffer is written out and filled again from
    // its start. The text can thus be longer than line_, and Flush later writes what remains.
    if (end - at < 3) {
      out_.write(line_, at - line_);
      at = line_;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (!Escaped(byte)) {
      *at++ = c;
      continue;
    }
    constexpr char kDigits[] = "0123456789ABCDEF";
    *at++ = '%';
    *at++ = kDigits[byte >> 4];
    *at++ = kDigits[byte & 15];
  }
  return at;
}

void InputRecorder::RecordFrameTime(std::int64_t frame, double seconds) {
  // The limit lies one byte before the buffer's end, which leaves room for the newline Flush adds.
  char* end = line_ + sizeof line_ - 1;
  char* at = std::to_chars(line_, end, frame).ptr;
  at = std::copy_n(" time", 5, at);
  Flush(Put(at, end, seconds));
}

// Frames are written as given. For Parse to accept the result they must be 1 or more and not
// decrease from call to call, RecordFrameTime's included.
void InputRecorder::Record(std::int64_t frame, const InputEvent& event) {
  char* end = line_ + sizeof line_ - 1;
  char* at = std::to_chars(line_, end, frame).ptr;
  *at++ = ' ';
  std::string_view name = NameOf(event.type);
  at = std::copy(name.begin(), name.end(), at);
  switch (event.type) {
    case Type::KeyDown:
    case Type::KeyUp:
      at = Put(at, end, static_cast<int>(event.key));
      if (event.hasPosition) at = Put(Put(at, end, event.position.x), end, event.position.y);
      break;
    case Type::KeyRepeat: at = Put(at, end, static_cast<int>(event.key)); break;
    case Type::Text:
    case Type::Composition:
    case Type::KeyboardText:
      if (!event.text.empty()) at = PutText(at, event.text);
      break;
    case Type::MouseMove: at = Put(Put(at, end, event.position.x), end, event.position.y); break;
    case Type::TouchDown:
    case Type::TouchMove:
    case Type::TouchUp:
    case Type::TouchCancel:
      at = Put(Put(Put(at, end, event.fingerId), end, event.position.x), end, event.position.y);
      break;
    case Type::Gyro: {
      const GyroReading& g = event.gyro;
      for (float v : {g.attitude.x, g.attitude.y, g.attitude.z, g.attitude.w}) at = Put(at, end, v);
      at = PutVector(PutVector(PutVector(at, end, g.rotationRate), end, g.gravity), end, g.userAcceleration);
      break;
    }
  }
  Flush(at);
}

std::optional<InputReplay> InputReplay::Parse(std::string_view text, const std::string& origin, std::string& error) {
  InputReplay replay;
  std::int64_t lastFrame = 1;
  int lineNumber = 0;
  auto fail = [&](const std::string& reason) {
    error = origin + ":" + std::to_string(lineNumber) + ": " + reason;
    return std::nullopt;
  };
  while (!text.empty()) {
    // Blank and comment lines count too, so the number in an error is the line's place in the
    // text.
    ++lineNumber;
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    const auto words = Words(line);
    if (words.empty() || words[0].front() == '#') continue;

    std::int64_t frame = 0;
    if (!Number(words[0], frame) || frame < 1)
      return fail("a frame number (1 or more) expected, not \"" + std::string(words[0]) + "\"");
    // Equal frames pass, since one frame may have a time and several events.
    if (frame < lastFrame)
      return fail("frame " + std::to_string(frame) + " comes after frame " + std::to_string(lastFrame));
    lastFrame = frame;
    if (words.size() < 2) return fail("\"time\" or an event expected after the frame number");
    const std::span<const std::string_view> values = std::span(words).subspan(2);

    if (words[1] == "time") {
      double seconds = 0;
      if (values.size() != 1 || !Number(values[0], seconds) || seconds < 0)
        return fail("time takes one number of seconds, 0 or more");
      // Frames do not go back, so a time already given for this frame can only be the last one
      // stored.
      if (!replay.times_.empty() && replay.times_.back().frame == frame)
        return fail("frame " + std::to_string(frame) + " has its time already");
      replay.times_.push_back({frame, seconds});
      continue;
    }
    auto known = std::find_if(kEventNames.begin(), kEventNames.end(),
                              [&](const EventName& entry) { return entry.name == words[1]; });
    if (known == kEventNames.end()) return fail("unknown event \"" + std::string(words[1]) + "\"");
    RecordedEvent recorded{frame, {}};
    recorded.event.type = known->type;
    if (!ReadValues(values, recorded.event)) return fail(Takes(known->type));
    replay.events_.push_back(recorded);
  }
  return replay;
}

std::optional<InputReplay> InputReplay::Load(const std::string& path, std::string& error) {
  std::string reason;
  auto text = files::ReadText(path, reason);
  if (!text) {
    error = path + ": " + reason;
    return std::nullopt;
  }
  // With the path as origin, an error on the third line starts with the path and ":3: ".
  return Parse(*text, path, error);
}

std::optional<double> InputReplay::FrameTime(std::int64_t frame) const {
  auto it = std::lower_bound(times_.begin(), times_.end(), frame,
                             [](const FrameTimeEntry& entry, std::int64_t f) { return entry.frame < f; });
  // lower_bound gives the first entry not below the frame: with times for 3 and 7, asking for 5
  // lands on 7 and yields nothing.
  if (it == times_.end() || it->frame != frame) return std::nullopt;
  return it->seconds;
}

std::span<const RecordedEvent> InputReplay::EventsOf(std::int64_t frame) const {
  // The search compares frames alone, so the probe needs no event data. Events of one frame come
  // in the order of the text, and a frame without events gives an empty span. The span points into
  // events_ and must not outlive the replay.
  auto [first, last] = std::equal_range(events_.begin(), events_.end(), RecordedEvent{frame, {}},
                                        [](const RecordedEvent& a, const RecordedEvent& b) { return a.frame < b.frame; });
  return {first, last};
}

}  // namespace engine
