#include "engine/core/Log.h"
#include "engine/core/ClientContext.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {
namespace {

// A subscribed listener. `running` counts its calls in progress, so that
// RemoveListener can wait for other threads' calls to end: once it returns,
// the listener is never called again and may go with its owner.
struct ListenerEntry {
  int id;
  Log::TracedListener call;
  int running = 0;  // guarded by LogState::mutex
  bool removed = false;
};

// The entries this thread is calling, innermost last (a listener may log).
thread_local std::vector<const ListenerEntry*> callingHere;

struct LogState {
  std::mutex mutex;
  std::condition_variable callEnded;
  std::vector<std::shared_ptr<ListenerEntry>> listeners;
  int nextId = 1;
  LogType consoleLevel = LogType::Info;
  bool consoleEnabled = true;
};

LogState& State() { return ClientContext::Current().Get<LogState>(); }

}  // namespace

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Debug: return "debug";
    case LogType::Info: return "info";
    case LogType::Warning: return "warning";
    case LogType::Error: return "error";
    case LogType::Exception: return "exception";
    case LogType::Assert: return "assert";
  }
  return "?";
}

void Log::Debug(std::string_view message) { Write(LogType::Debug, message); }
void Log::Info(std::string_view message) { Write(LogType::Info, message); }
void Log::Warning(std::string_view message) { Write(LogType::Warning, message); }
void Log::Error(std::string_view message) { Write(LogType::Error, message); }
void Log::Exception(std::string_view message) { Write(LogType::Exception, message); }
void Log::Assert(std::string_view message) { Write(LogType::Assert, message); }

void Log::Write(LogType type, std::string_view message, std::string_view stackTrace) {
  auto& state = State();
  std::vector<std::shared_ptr<ListenerEntry>> listeners;
  {
    std::lock_guard lock(state.mutex);
    if (state.consoleEnabled && type >= state.consoleLevel) {
      std::fprintf(stderr, "[%s] %.*s\n", LogTypeName(type), static_cast<int>(message.size()), message.data());
    }
    listeners = state.listeners;
  }
  // Called outside the lock so that a listener may log or unsubscribe.
  for (auto& entry : listeners) {
    {
      std::lock_guard lock(state.mutex);
      if (entry->removed) continue;
      ++entry->running;
    }
    callingHere.push_back(entry.get());
    struct EndCall {
      LogState& state;
      ListenerEntry& entry;
      ~EndCall() {
        callingHere.pop_back();
        std::lock_guard lock(state.mutex);
        --entry.running;
        state.callEnded.notify_all();
      }
    } end{state, *entry};
    entry->call(type, message, stackTrace);
  }
}

int Log::AddListener(Listener listener) {
  return AddListener(
      TracedListener([listener = std::move(listener)](LogType type, std::string_view message, std::string_view) {
        listener(type, message);
      }));
}

int Log::AddListener(TracedListener listener) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  int id = state.nextId++;
  state.listeners.push_back(std::make_shared<ListenerEntry>(ListenerEntry{id, std::move(listener)}));
  return id;
}

void Log::RemoveListener(int id) {
  auto& state = State();
  std::unique_lock lock(state.mutex);
  auto it = std::find_if(state.listeners.begin(), state.listeners.end(), [id](auto& e) { return e->id == id; });
  if (it == state.listeners.end()) return;
  std::shared_ptr<ListenerEntry> entry = *it;
  state.listeners.erase(it);
  entry->removed = true;
  // Calls this thread is making (a listener removing itself) cannot be waited for.
  const auto own = std::count(callingHere.begin(), callingHere.end(), entry.get());
  state.callEnded.wait(lock, [&] { return entry->running == own; });
}

void Log::SetConsoleLevel(LogType minimum) {
  std::lock_guard lock(State().mutex);
  State().consoleLevel = minimum;
}

LogType Log::ConsoleLevel() {
  std::lock_guard lock(State().mutex);
  return State().consoleLevel;
}

void Log::SetConsoleEnabled(bool enabled) {
  std::lock_guard lock(State().mutex);
  State().consoleEnabled = enabled;
}

}  // namespace engine
