/*
 * Writes each message to stderr, subject to a switch and a minimum level, and then hands it to the
 * registered listeners, whatever the console settings are. The level functions all go through
 * Write. One LogState, guarded by its mutex, holds the listeners and console settings; Write
 * copies the listeners under the lock and calls the copies after releasing it.
 */
#include "engine/Log.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::vector<std::pair<int, Log::TracedListener>> listeners;
  int nextId = 1;
  LogType consoleLevel = LogType::Info;
  bool consoleEnabled = true;
};

// Built on first use, so logging works even from the constructors of other static objects.
LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Info: return "info";
    case LogType::Warning: return "warning";
    case LogType::Error: return "error";
    case LogType::Exception: return "exception";
    case LogType::Assert: return "assert";
  }
  return "?";
}

void Log::Info(std::string_view message) { Write(LogType::Info, message); }
void Log::Warning(std::string_view message) { Write(LogType::Warning, message); }
void Log::Error(std::string_view message) { Write(LogType::Error, message); }
void Log::Exception(std::string_view message) { Write(LogType::Exception, message); }
void Log::Assert(std::string_view message) { Write(LogType::Assert, message); }

void Log::Write(LogType type, std::string_view message, std::string_view stackTrace) {
  auto& state = State();
  std::vector<TracedListener> listeners;
  {
    std::lock_guard lock(state.mutex);
    // Compares enum values, so the filter depends on the order in which LogType declares its
    // levels.
    if (state.consoleEnabled && type >= state.consoleLevel) {
      // The precision bounds the read, since a string_view need not end in a zero byte.
      std::fprintf(stderr, "[%s] %.*s\n", LogTypeName(type), static_cast<int>(message.size()), message.data());
    }
    listeners.reserve(state.listeners.size());
    for (auto& [id, listener] : state.listeners) listeners.push_back(listener);
  }
  // Called outside the lock so that a listener may log or unsubscribe.
  for (auto& listener : listeners) listener(type, message, stackTrace);
}

int Log::AddListener(Listener listener) {
  // Wraps the listener in one that drops the stack trace, so that only one kind is stored.
  return AddListener(
      TracedListener([listener = std::move(listener)](LogType type, std::string_view message, std::string_view) {
        listener(type, message);
      }));
}

int Log::AddListener(TracedListener listener) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  int id = state.nextId++;
  state.listeners.emplace_back(id, std::move(listener));
  return id;
}

// A Write that has already copied the list may still call the listener after this returns. An
// unknown id changes nothing.
void Log::RemoveListener(int id) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  std::erase_if(state.listeners, [id](auto& entry) { return entry.first == id; });
}

void Log::SetConsoleLevel(LogType minimum) {
  std::lock_guard lock(State().mutex);
  State().consoleLevel = minimum;
}

void Log::SetConsoleEnabled(bool enabled) {
  std::lock_guard lock(State().mutex);
  State().consoleEnabled = enabled;
}

}  // namespace engine
