// `make lint` in a game folder, as a game team runs it: holmfast-pack
// describes the script API into the folder and luacheck checks the scripts
// with it. The demo's scripts and a new game's pass; misspelt host classes and members are
// reported with their file and line, and the lint fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/SetupSkip.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

class LintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    make_ = testing_support::FindOnPath("make");
    if (make_.empty() || testing_support::FindOnPath("luacheck").empty())
      SKIP_UNLESS_CI() << "make or luacheck is missing (scripts/install-deps.sh installs lua-check)";
    std::string pack;
    for (const std::string& word : testing_support::ThroughEmulator({HOLMFAST_PACK})) pack += word + " ";
    // A game folder's Makefile, as docs/editor.md shows it.
    game_.Write("Makefile", "HOLMFAST_PACK = " + pack + "\ninclude " +
                                (fs::path(HOLMFAST_DEMO_DIR).parent_path() / "scripts" / "lint.mk").string() + "\n");
  }

  testing_support::ProgramOutcome Lint() {
    return testing_support::RunMachineProgram({make_, "-C", game_.path(), "--no-print-directory", "lint"},
                                              scratch_.path());
  }

  std::string make_;
  TempDir game_, scratch_;
};

TEST_F(LintTest, TheDemoScriptsLintClean) {
  fs::copy(fs::path(HOLMFAST_DEMO_DIR) / "lua", game_ / "lua", fs::copy_options::recursive);
  auto lint = Lint();
  EXPECT_EQ(lint.code, 0) << lint.out << lint.err;
  EXPECT_EQ(lint.out.find("lua/"), std::string::npos) << "a warning:\n" << lint.out;
  EXPECT_TRUE(fs::exists(game_ / ".luarc.json") && fs::exists(game_ / ".holmfast/holmfast-api.lua"));
}

TEST_F(LintTest, ANewGameScriptsLintClean) {
  TempDir fresh;
  auto made = testing_support::RunProgram({HOLMFAST_PACK, "new", fresh / "mygame"}, scratch_.path());
  ASSERT_EQ(made.code, 0) << made.err;
  fs::copy(fs::path(fresh / "mygame/lua"), game_ / "lua", fs::copy_options::recursive);
  auto lint = Lint();
  EXPECT_EQ(lint.code, 0) << lint.out << lint.err;
  EXPECT_EQ(lint.out.find("lua/"), std::string::npos) << "a warning:\n" << lint.out;
}

TEST_F(LintTest, MisspeltClassesAndMembersAreReportedWithTheirLines) {
  game_.Write("lua/game.lua", R"(game = {}
function game.Main(startType)
  local Util = Holmfast.Util
  print(Util.md5(startType), Holmfast.AppConst.AppName:lower())
  Holmfast.AppConst.SocketAddress = "127.0.0.1"
  UpdateBeat:Add(function() end)
  coroutine.start(function() coroutine.wait(1) end)
  local transform = Engine.Camera.main.transform
  transform.position = Engine.Vector3.New(0, 1, 0)
  local moved = Engine.Transfrom
  transform.positon = Engine.Vector3.zero
  print(moved, Util.md5fiel("x"))
  print(Holmfast.GameManager.versionCfg.versoin)
end
)");
  auto lint = Lint();
  EXPECT_NE(lint.code, 0);
  struct Expected {
    const char* where;
    const char* name;
  };
  for (const Expected& e : {Expected{"lua/game.lua:10:", "Transfrom"}, Expected{"lua/game.lua:11:", "positon"},
                            Expected{"lua/game.lua:12:", "md5fiel"}, Expected{"lua/game.lua:13:", "versoin"}}) {
    const std::size_t at = lint.out.find(e.where);
    ASSERT_NE(at, std::string::npos) << e.where << " not reported in\n" << lint.out;
    EXPECT_NE(lint.out.substr(at, lint.out.find('\n', at) - at).find(e.name), std::string::npos) << lint.out;
  }
  // The right uses above it are not reported: four warnings, no more.
  std::size_t warnings = 0;
  for (std::size_t at = lint.out.find("lua/game.lua:"); at != std::string::npos;
       at = lint.out.find("lua/game.lua:", at + 1))
    ++warnings;
  EXPECT_EQ(warnings, 4u) << lint.out;
}

// The command replaces what it wrote, and never a team's own configuration:
// with one in the way it writes nothing and says which file.
TEST(ScriptApiCommand, ReplacesItsOwnFilesAndNoTeamsOwn) {
  TempDir game;
  const std::vector<std::string> api = {HOLMFAST_PACK, "api", game.path()};
  for (int run = 0; run < 2; ++run) {
    auto written = testing_support::RunProgram(api, game.path());
    ASSERT_EQ(written.code, 0) << written.err;
  }
  for (const char* own : {".luacheckrc", ".luarc.json"}) {
    TempDir team;
    const std::string mine = own == std::string(".luarc.json") ? "{\"diagnostics.disable\": [\"lowercase-global\"]}\n"
                                                                : "std = \"max\"\n";
    team.Write(own, mine);
    auto refused = testing_support::RunProgram({HOLMFAST_PACK, "api", team.path()}, team.path());
    EXPECT_EQ(refused.code, 1) << own;
    EXPECT_NE(refused.err.find(team / own), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("not written by holmfast-pack api"), std::string::npos) << refused.err;
    EXPECT_EQ(team.Read(own), mine);
    EXPECT_FALSE(fs::exists(team / ".holmfast")) << "written beside a file in the way";
  }
}

}  // namespace
