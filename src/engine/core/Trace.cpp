#include "engine/core/Trace.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {
namespace {

struct Span {
  const char* name;
  const char* category;
  std::int64_t begin, end;
  std::string detail;
};

// A thread's spans. Its lock is taken by the thread itself at every append
// and by the writer once, so it is uncontended while a trace runs.
struct ThreadSpans {
  std::mutex mutex;
  int id = 0;
  std::string name;
  std::vector<Span> spans;
};

struct Recorder {
  std::mutex mutex;  // the list of threads
  std::vector<std::shared_ptr<ThreadSpans>> threads;
  std::int64_t start = 0;
};

// Never destroyed: threads may still end (and so name themselves or record)
// while the process's statics go.
Recorder& TheRecorder() {
  static Recorder* recorder = new Recorder;
  return *recorder;
}

// The name this thread asked for, before or after it first recorded.
thread_local std::string threadName;

// Made when the thread first records, so that threads of a run without a
// trace hold nothing.
ThreadSpans& ThisThread() {
  thread_local std::shared_ptr<ThreadSpans> mine = [] {
    auto spans = std::make_shared<ThreadSpans>();
    auto& recorder = TheRecorder();
    std::lock_guard lock(recorder.mutex);
    spans->id = static_cast<int>(recorder.threads.size()) + 1;
    spans->name = threadName.empty() ? "thread " + std::to_string(spans->id) : threadName;
    recorder.threads.push_back(spans);
    return spans;
  }();
  return *mine;
}

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20)
          out += fmt::format("\\u{:04x}", c);
        else
          out += static_cast<char>(c);
    }
  }
  out += '"';
}

}  // namespace

std::atomic<bool> Trace::on_{false};

void Trace::Start() {
  auto& recorder = TheRecorder();
  {
    std::lock_guard lock(recorder.mutex);
    for (auto& thread : recorder.threads) {
      std::lock_guard spansLock(thread->mutex);
      thread->spans.clear();
    }
    recorder.start = Now();
  }
  on_.store(true, std::memory_order_relaxed);
}

void Trace::Stop() { on_.store(false, std::memory_order_relaxed); }

void Trace::NameThisThread(std::string_view name) {
  threadName = name;
  if (!on()) return;
  auto& mine = ThisThread();
  std::lock_guard lock(mine.mutex);
  mine.name = name;
}

void Trace::Record(const char* name, const char* category, std::int64_t begin, std::int64_t end,
                   std::string_view detail) {
  auto& mine = ThisThread();
  std::lock_guard lock(mine.mutex);
  mine.spans.push_back(Span{name, category, begin, end, std::string(detail)});
}

std::vector<Trace::Part> Trace::LastFrame() {
  auto& mine = ThisThread();
  std::lock_guard lock(mine.mutex);
  // A span is kept when it ends, so a frame's parts stand before it.
  auto frame = std::find_if(mine.spans.rbegin(), mine.spans.rend(),
                            [](const Span& span) { return std::strcmp(span.name, "frame") == 0; });
  if (frame == mine.spans.rend()) return {};
  std::vector<const Span*> inside;
  for (auto it = std::next(frame); it != mine.spans.rend() && it->end >= frame->begin; ++it)
    if (it->begin >= frame->begin) inside.push_back(&*it);
  std::sort(inside.begin(), inside.end(), [](const Span* a, const Span* b) { return a->begin < b->begin; });
  std::vector<Part> parts{{"frame", (frame->end - frame->begin) / 1e6, 1}};
  for (const Span* span : inside) {
    auto part = std::find_if(parts.begin(), parts.end(), [&](const Part& p) { return p.name == span->name; });
    if (part == parts.end()) part = parts.insert(parts.end(), Part{span->name});
    part->milliseconds += (span->end - span->begin) / 1e6;
    ++part->count;
  }
  return parts;
}

bool Trace::Write(const std::string& path, std::string* error) {
  auto& recorder = TheRecorder();
  std::string out = "{\"displayTimeUnit\":\"ms\",\"traceEvents\":[\n";
  bool first = true;
  auto next = [&] {
    if (!first) out += ",\n";
    first = false;
  };
  {
    std::lock_guard lock(recorder.mutex);
    for (auto& thread : recorder.threads) {
      std::lock_guard spansLock(thread->mutex);
      next();
      out += fmt::format(R"({{"ph":"M","name":"thread_name","pid":1,"tid":{},"args":{{"name":)", thread->id);
      AppendJsonString(out, thread->name);
      out += "}}";
      for (const Span& span : thread->spans) {
        if (span.begin < recorder.start) continue;  // begun before this trace
        next();
        out += fmt::format(R"({{"ph":"X","pid":1,"tid":{},"ts":{:.3f},"dur":{:.3f},"name":)", thread->id,
                           (span.begin - recorder.start) / 1000.0, (span.end - span.begin) / 1000.0);
        AppendJsonString(out, span.name);
        out += ",\"cat\":";
        AppendJsonString(out, span.category);
        if (!span.detail.empty()) {
          out += ",\"args\":{\"detail\":";
          AppendJsonString(out, span.detail);
          out += '}';
        }
        out += '}';
      }
    }
  }
  out += "\n]}\n";
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << out;
  file.close();
  if (!file) {
    if (error) *error = "cannot write the trace " + path;
    return false;
  }
  return true;
}

}  // namespace engine
