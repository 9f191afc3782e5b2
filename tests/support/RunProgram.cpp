/*
 * Starts a program, waits for it to end and collects its exit code and output. RunProgram puts the
 * emulator's words in front, if the build has one, and hands over to RunMachineProgram, which
 * spawns and waits. Output passes through files with fixed names in the scratch folder, so a later
 * run there overwrites an earlier one's.
 */
#include "support/RunProgram.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>

#include "engine/io/Files.h"

extern char** environ;

namespace testing_support {

std::vector<std::string> ThroughEmulator(std::vector<std::string> words) {
#ifdef HOLMFAST_EMULATOR
  // The emulator and its options, separated by blanks.
  std::istringstream emulator(HOLMFAST_EMULATOR);
  std::vector<std::string> prefix{std::istream_iterator<std::string>(emulator), {}};
  words.insert(words.begin(), prefix.begin(), prefix.end());
#endif
  return words;
}

ProgramOutcome RunProgram(const std::vector<std::string>& words, const std::string& scratch, int stderrFd) {
  return RunMachineProgram(ThroughEmulator(words), scratch, stderrFd);
}

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  // Empty entries in PATH are skipped, not taken as the current folder.
  for (std::string folder; std::getline(folders, folder, ':');)
    if (const std::string candidate = folder + "/" + name; !folder.empty() && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  return "";
}

ProgramOutcome RunMachineProgram(const std::vector<std::string>& words, const std::string& scratch, int stderrFd) {
  // argv points into these copies, so they must stay alive and unresized until the spawn.
  std::vector<std::string> owned = words;
  std::vector<char*> argv;
  for (auto& w : owned) argv.push_back(w.data());
  argv.push_back(nullptr);
  const std::string outPath = scratch + "/run.out", errPath = scratch + "/run.err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (stderrFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ProgramOutcome outcome;
  // posix_spawn does not search PATH, so argv[0] must be a path; it returns the error number
  // instead of setting errno.
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(rc);
    return outcome;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A program ended by a signal has no exit code and gives -1.
  outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = engine::files::ReadText(outPath).value_or("");
  outcome.err = stderrFd >= 0 ? "" : engine::files::ReadText(errPath).value_or("");
  return outcome;
}

}  // namespace testing_support
