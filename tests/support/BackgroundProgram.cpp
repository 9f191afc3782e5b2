/*
 * Runs one child process for a test, with its output going to a log file, and polls that file or
 * the process until the awaited thing happens or the bound has passed. The pid is the state the
 * methods share: a positive one is a child not yet reaped, -1 means there is none. WaitForExit
 * sets it back to -1 after reaping, so that Signal and the destructor cannot hit another process
 * that was given the same number.
 */
#include "support/BackgroundProgram.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "engine/io/Files.h"
#include "support/RunProgram.h"

extern char** environ;

namespace testing_support {
namespace {

constexpr auto kBound = std::chrono::seconds(60);
constexpr auto kPoll = std::chrono::milliseconds(20);

}  // namespace

// SIGKILL cannot be caught or ignored, so the blocking wait that follows comes to an end; it also
// reaps the child, which would otherwise stay a zombie.
BackgroundProgram::~BackgroundProgram() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

void BackgroundProgram::Start(std::vector<std::string> words, const std::string& logPath) {
  logPath_ = logPath;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Has to come after the open: stderr becomes a copy of the log's descriptor. Both streams then
  // share one file offset and do not write over each other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  // The pointers lead into the strings of words, which must stay unchanged until the spawn.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so the message is made from rc and not from
  // errno.
  if (rc != 0) {
    pid_ = -1;
    ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(rc);
  }
}

std::string BackgroundProgram::Log() const { return engine::files::ReadText(logPath_).value_or(""); }

std::size_t BackgroundProgram::WaitFor(const std::string& text, std::size_t from) const {
  const auto deadline = std::chrono::steady_clock::now() + kBound;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string log = Log();
    // The result can serve as from in the next call: a text of 5 characters found at 10 gives 15,
    // so the same match is not found twice.
    if (auto at = log.find(text, from); at != std::string::npos) return at + text.size();
    std::this_thread::sleep_for(kPoll);
  }
  ADD_FAILURE() << "no \"" << text << "\" in the log:\n" << Log();
  return std::string::npos;
}

void BackgroundProgram::Signal(int signal) const {
  if (pid_ > 0) ::kill(pid_, signal);
}

std::optional<int> BackgroundProgram::WaitForExit() {
  const auto deadline = std::chrono::steady_clock::now() + kBound;
  while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(kPoll);
  }
  ADD_FAILURE() << "the program did not end; its log:\n" << Log();
  return std::nullopt;
}

}  // namespace testing_support
