#pragma once
// Where a frame's time goes: named spans of work on the threads that did
// it, recorded while a trace is on and written as the trace-event JSON that
// browsers' trace viewers open. A trace is the process's (every client and
// thread of it records into the one trace), so its switch is process-wide.
// Off, a span costs one relaxed load; on, a clock read at each end and an
// append to its thread's own buffer.
//
//   { engine::TraceSpan span("update", "engine"); /* the work */ }
//   { engine::TraceSpan span("script", "script", path); /* a detail, copied only while on */ }
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Trace {
 public:
  static bool on() { return on_.load(std::memory_order_relaxed); }
  // Starts recording (again, from nothing).
  static void Start();
  // Stops recording; what was recorded stays until the next Start.
  static void Stop();
  // Writes what was recorded as trace-event JSON; false with *error when the
  // file cannot be written.
  static bool Write(const std::string& path, std::string* error);
  // The name this thread goes by in the trace ("main", "worker"...).
  static void NameThisThread(std::string_view name);

  // What the last whole "frame" span of this thread held: each span name
  // within it, in the order they first began, with their time summed.
  struct Part {
    std::string name;
    double milliseconds = 0;
    int count = 0;
  };
  static std::vector<Part> LastFrame();

  // Nanoseconds of the trace's clock.
  static std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  // A finished span; `name` and `category` are literals, `detail` is copied.
  static void Record(const char* name, const char* category, std::int64_t begin, std::int64_t end,
                     std::string_view detail);

 private:
  static std::atomic<bool> on_;
};

class TraceSpan {
 public:
  TraceSpan(const char* name, const char* category, std::string_view detail = {})
      : name_(name), category_(category), detail_(detail), begin_(Trace::on() ? Trace::Now() : -1) {}
  ~TraceSpan() {
    if (begin_ >= 0) Trace::Record(name_, category_, begin_, Trace::Now(), detail_);
  }
  TraceSpan(const TraceSpan&) = delete;
  TraceSpan& operator=(const TraceSpan&) = delete;

 private:
  const char* name_;
  const char* category_;
  std::string_view detail_;  // alive for the span's scope
  std::int64_t begin_;
};

}  // namespace engine
