#pragma once
// Runs a built program as a user would, with its output captured.
#include <string>
#include <vector>

namespace testing_support {

struct ProgramOutcome {
  int code = -1;  // the exit code, -1 when it did not exit normally
  std::string out, err;
};

// The words that start `words` (a program of this build, then its
// arguments) on this machine: as they are, or after the emulator's words when
// the build was cross-built to run under one.
std::vector<std::string> ThroughEmulator(std::vector<std::string> words);

// Runs `words` (the program, then its arguments; through the emulator, if any) with stdout and stderr in
// files of the folder `scratch` (stderr on `stderrFd` instead when given, and
// `err` left empty). A program that cannot start is a test failure.
ProgramOutcome RunProgram(const std::vector<std::string>& words, const std::string& scratch, int stderrFd = -1);
// The same for a program of the machine itself (make, a tool on its PATH),
// never through the emulator; `words` start with the program's full path.
ProgramOutcome RunMachineProgram(const std::vector<std::string>& words, const std::string& scratch,
                                 int stderrFd = -1);
// The full path of `name` on PATH, or empty.
std::string FindOnPath(const std::string& name);

}  // namespace testing_support
