#pragma once
// Runs a built program as a user would, with its output captured.
#include <string>
#include <vector>

namespace testing_support {

struct ProgramOutcome {
  int code = -1;  // the exit code, -1 when it did not exit normally
  std::string out, err;
};

// Runs `words` (the program, then its arguments) with stdout and stderr in
// files of the folder `scratch` (stderr on `stderrFd` instead when given, and
// `err` left empty). A program that cannot start is a test failure.
ProgramOutcome RunProgram(const std::vector<std::string>& words, const std::string& scratch, int stderrFd = -1);

}  // namespace testing_support
