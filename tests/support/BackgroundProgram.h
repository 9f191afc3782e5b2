#pragma once
// A program running in the background as a user starts it from a terminal
// (the player, a web server), its stdout and stderr in one log file, for
// tests that act on it while it runs: edit its scripts, send it a signal,
// wait for its exit.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

class BackgroundProgram {
 public:
  BackgroundProgram() = default;
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;
  ~BackgroundProgram();  // a program still running is ended

  // Starts `words` (the program, then its arguments; a program of this
  // build through ThroughEmulator first); one that cannot start is a test
  // failure.
  void Start(std::vector<std::string> words, const std::string& logPath);
  std::string Log() const;
  // Waits, with a generous bound, until the log holds `text` after `from`;
  // returns where it ends (npos, and a test failure, when it never comes).
  std::size_t WaitFor(const std::string& text, std::size_t from = 0) const;
  void Signal(int signal) const;
  // Waits, with a generous bound, for the program to end: its exit code, -1
  // when a signal ended it; nothing (and a test failure) when it went on.
  std::optional<int> WaitForExit();

 private:
  std::string logPath_;
  pid_t pid_ = -1;
};

}  // namespace testing_support
