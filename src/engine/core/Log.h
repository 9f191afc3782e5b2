#pragma once
// The engine log: six levels (debug is for what only a developer chasing
// something reads), any number of listeners, and a console sink.
// Safe to call from any thread; listeners run on the logging thread. An
// entry may carry a stack trace (a script error's traceback); listeners that
// take three arguments receive it, the console sink prints the message only.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogType { Debug, Info, Warning, Error, Exception, Assert };

const char* LogTypeName(LogType type);

class Log {
 public:
  using Listener = std::function<void(LogType, std::string_view message)>;
  using TracedListener = std::function<void(LogType, std::string_view message, std::string_view stackTrace)>;

  static void Debug(std::string_view message);
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  static void Exception(std::string_view message);
  static void Assert(std::string_view message);
  static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

  // Returns an id for RemoveListener.
  static int AddListener(Listener listener);
  static int AddListener(TracedListener listener);
  // Once it returns the listener runs on no other thread and is never called
  // again, so its owner may go (a listener may remove itself while it runs).
  static void RemoveListener(int id);

  // The console sink prints entries at or above this level to stderr.
  static void SetConsoleLevel(LogType minimum);
  static LogType ConsoleLevel();
  static void SetConsoleEnabled(bool enabled);
};

}  // namespace engine
