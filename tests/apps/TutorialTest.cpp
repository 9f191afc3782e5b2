// docs/tutorial.md as a reader runs it: every shell block of the page, in
// its order, in one shell in an empty folder, with the programs of this
// build on the PATH. Each line of a block that is a comment of its own is a
// line the page says appears ("..." standing for what varies): every one
// must, in the page's order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "support/DocBlocks.h"
#include "support/OffscreenFrame.h"
#include "support/RunProgram.h"
#include "support/SetupSkip.h"
#include "support/TempDir.h"

namespace {
namespace fs = std::filesystem;

// "# [info] a: ... b" as the pattern of a whole output line.
std::regex PatternOf(const std::string& shown) {
  std::string pattern;
  for (std::size_t at = 0; at < shown.size(); ++at) {
    if (shown.compare(at, 3, "...") == 0) {
      pattern += ".*";
      at += 2;
    } else {
      if (std::string_view("\\^$.|?*+()[]{}").find(shown[at]) != std::string_view::npos) pattern += '\\';
      pattern += shown[at];
    }
  }
  return std::regex(pattern);
}

TEST(TutorialTest, EveryBlockRunsAsWrittenAndSaysWhatThePageShows) {
  std::string error;
  if (!testing_support::CanDrawOffscreen(error)) SKIP_UNLESS_CI() << "no EGL surfaceless context: " << error;
  if (testing_support::FindOnPath("zip").empty()) SKIP_UNLESS_CI() << "no zip (scripts/install-deps.sh installs it)";
  if (testing_support::ThroughEmulator({HOLMFAST_PLAYER}).size() > 1)
    GTEST_SKIP() << "the page's shell starts the programs natively; these are built for an emulator";

  const auto blocks = testing_support::CodeBlocksOf(HOLMFAST_TUTORIAL_DOC, "sh");
  ASSERT_FALSE(blocks.empty());
  testing_support::TempDir dir;
  // In the test's empty folder, its output and errors in one stream as on a terminal.
  std::string script = "cd '" + dir.path() + "'\nexec 2>&1\n";
  std::vector<std::string> shown;
  for (const std::string& block : blocks) {
    script += block;
    std::istringstream lines(block);
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("# ")) shown.push_back(line.substr(2));
  }
  dir.Write("tutorial.sh", script);
  std::string path = fs::path(HOLMFAST_PLAYER).parent_path().string();
  for (const char* program : {HOLMFAST_PACK, HOLMFAST_SERVER}) path += ":" + fs::path(program).parent_path().string();
  setenv("PATH", (path + ":" + std::getenv("PATH")).c_str(), 1);
  unsetenv("GAME_PORT");
  unsetenv("PATCH_URL");

  const auto run = testing_support::RunMachineProgram(
      {testing_support::FindOnPath("bash"), "-e", "-o", "pipefail", dir / "tutorial.sh"}, dir.path());
  ASSERT_EQ(run.code, 0) << run.out;
  std::vector<std::string> output;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) output.push_back(line);
  std::size_t next = 0;
  for (const std::string& line : shown) {
    const std::regex pattern = PatternOf(line);
    std::size_t at = next;
    while (at < output.size() && !std::regex_match(output[at], pattern)) ++at;
    ASSERT_LT(at, output.size()) << "the page shows \"" << line << "\", which did not appear after line " << next
                                 << " of the output:\n" << run.out;
    next = at + 1;
  }
}

}  // namespace
