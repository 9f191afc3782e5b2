// A game folder as a team starts one: `holmfast-pack new`, its build, and
// the player taking the settings of its holmfast.json, its flags over them.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/BackgroundProgram.h"
#include "support/OffscreenFrame.h"
#include "support/RunProgram.h"
#include "support/SetupSkip.h"
#include "support/TempDir.h"

namespace {
namespace fs = std::filesystem;
using testing_support::ProgramOutcome;
using testing_support::TempDir;

// The words are taken by value, so putting the program's path in front changes only this call's
// copy and callers list just the subcommand and its arguments.
ProgramOutcome Pack(const TempDir& dir, std::vector<std::string> words) {
  words.insert(words.begin(), HOLMFAST_PACK);
  return testing_support::RunProgram(words, dir.path());
}

// The steps share one folder and build on each other: the game written first is built, then serves
// as the folder in use that a second `new` must refuse.
TEST(GameFolderTest, NewWritesAGameThatBuildsAndRefusesAFolderInUse) {
  TempDir dir;
  // The folder's name has a space and the game's name has none, which shows that the rule for
  // names applies to --name and not to the path.
  auto made = Pack(dir, {"new", dir / "space game", "--name", "spacegame"});
  ASSERT_EQ(made.code, 0) << made.err;
  for (const char* file : {"holmfast.json", "README.md", "lua/game.lua", "lua/screens/first.lua", "lua/network/server.lua"})
    EXPECT_TRUE(fs::is_regular_file(dir / ("space game/" + std::string(file)))) << file;
  EXPECT_NE(dir.Read("space game/holmfast.json").find(R"("package_name": "com.example.spacegame")"), std::string::npos);
  // The raw literal ends at the first parenthesis followed by a quote, so the searched text stops
  // after "spacegame" and leaves out the call's closing parenthesis.
  EXPECT_NE(dir.Read("space game/lua/game.lua").find(R"(require("holmfast.update").run("spacegame")"),
            std::string::npos);
  EXPECT_EQ(dir.Read("space game/lua/game.lua").find("demo"), std::string::npos);

  auto built = Pack(dir, {"build", "--project", dir / "space game"});
  ASSERT_EQ(built.code, 0) << built.err;
  // The expected text is 47 characters long and breaks off inside the key that starts with
  // package_n. It pins the order and values of the first two members and nothing after them; a
  // change to the literal needs a new length here.
  EXPECT_EQ(dir.Read("space game/package/StreamingAssets/version.json").substr(0, 47),
            R"({"version":"1.0.0","platform_type":1,"package_n)");
  EXPECT_TRUE(fs::is_regular_file(dir / "space game/package/StreamingAssets/lua/lua_screens.bundle3d"));

  // A folder with anything in it is a team's already: nothing of it changes.
  const std::string before = dir.Read("space game/lua/game.lua");
  auto again = Pack(dir, {"new", dir / "space game"});
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.err.find("space game exists and is not an empty folder"), std::string::npos) << again.err;
  EXPECT_EQ(dir.Read("space game/lua/game.lua"), before);
  // A path that names a plain file is refused like a folder in use, while an existing folder with
  // nothing in it is accepted.
  dir.Write("a file", "x");
  EXPECT_EQ(Pack(dir, {"new", dir / "a file"}).code, 1);
  fs::create_directories(dir / "empty");
  EXPECT_EQ(Pack(dir, {"new", dir / "empty"}).code, 0) << "an empty folder is as good as none";

  // The name ends up between quotes in both holmfast.json and game.lua, as checked above, so a
  // quote inside it would end those strings early.
  auto badName = Pack(dir, {"new", dir / "other", "--name", "my\"game"});
  EXPECT_EQ(badName.code, 1);
  EXPECT_NE(badName.err.find("a game's name is letters, digits, '_' and '-'"), std::string::npos) << badName.err;
  // The name is refused before the folder is made, so a failed `new` leaves nothing behind.
  EXPECT_FALSE(fs::exists(dir / "other"));
}

// The game's first script, replaced by one that says what the client was set up with.
constexpr const char* kProbe = R"(game = {}
function game.OnApplicationQuit() end
function game.Main()
  local root = Engine.GameObject.New("ui"):AddComponent("UIRoot")
  local console = Engine.GameObject.Find("GameManager"):GetComponent("Holmfast.ProfilerLog")
  print("probe: console " .. tostring(console and console.enabled))
  print(string.format("probe: %dx%d at %d fps, design %d, portrait %s, landscape %s, platform %d",
    Engine.Screen.width, Engine.Screen.height, Engine.Application.targetFrameRate, root.manualHeight,
    tostring(Engine.Screen.autorotateToPortrait), tostring(Engine.Screen.autorotateToLandscapeLeft),
    Holmfast.Util.ApplicationPlatform))
  Engine.Application.Quit()
end
)";

// SetUp makes and builds one game whose script prints its settings and quits. The tests then
// rewrite only holmfast.json through Project and run the player through Play, so the same package
// is played under different settings.
class ProjectPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    if (!testing_support::CanDrawOffscreen(error)) SKIP_UNLESS_CI() << "no EGL surfaceless context: " << error;
    ASSERT_EQ(Pack(dir_, {"new", dir_ / "game"}).code, 0);
    // This has to come after `new`, which writes its own game.lua, and before `build`, so that the
    // package carries the probe.
    dir_.Write("game/lua/game.lua", kProbe);
    ASSERT_EQ(Pack(dir_, {"build", "--project", dir_ / "game"}).code, 0);
  }

  // Replaces the whole file, so nothing of an earlier call or of the one `new` wrote remains.
  // Empty members give {}, a project that sets nothing.
  void Project(const std::string& members) { dir_.Write("game/holmfast.json", "{" + members + "}"); }

  // The probe quits from Main, so a good run ends early; the 60 seconds bound one that never gets
  // there.
  ProgramOutcome Play(std::vector<std::string> words) {
    words.insert(words.begin(), {HOLMFAST_PLAYER, "--headless", "--seconds", "60"});
    return testing_support::RunProgram(words, dir_.path());
  }

  TempDir dir_;
};

TEST_F(ProjectPlayerTest, TheProjectSetsUpTheClientAndFlagsGoOverIt) {
  // Size, orientation, frame rate and design height all differ from the values of the run without
  // a project at the end of this test, so a setting that was ignored would show in the probe's
  // line.
  Project(R"("width": 600, "height": 960, "orientation": "portrait", "frame_rate": 24, "design_height": 1280,
             "log_level": "debug")");
  struct Case {
    std::vector<std::string> flags;
    const char* probe;
    bool debugLines;
  };
  // The second case names only the package folder and still expects the project's settings, which
  // come from the holmfast.json one folder up. The third gives size and log level as flags:
  // 320x480 replaces 600x960, while the frame rate and the rest stay the project's.
  for (const Case& c : std::initializer_list<Case>{
           {{"--project", dir_ / "game"},
            "probe: 600x960 at 24 fps, design 1280, portrait true, landscape false, platform 2", true},
           {{"--package", dir_ / "game/package"},
            "probe: 600x960 at 24 fps, design 1280, portrait true, landscape false, platform 2", true},
           {{"--project", dir_ / "game", "--size", "320x480", "--log-level", "info"},
            "probe: 320x480 at 24 fps, design 1280, portrait true, landscape false, platform 2", false},
       }) {
    auto run = Play(c.flags);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find(c.probe), std::string::npos) << c.flags.back() << "\n" << run.err;
    // Compared both ways: the project's "debug" must let debug lines through, and the flag's
    // "info" must hold them back.
    EXPECT_EQ(run.err.find("[debug] ") != std::string::npos, c.debugLines) << c.flags.back();
    EXPECT_TRUE(fs::is_directory(dir_ / "game/data")) << "the game folder keeps the player's data";
  }

#ifdef HOLMFAST_DEBUG_CONSOLE
  // The list's element type is deduced from the first pair, which is why only that one is spelled
  // out. With its empty member the project is {}, so the console is on unless the project says
  // false.
  for (const auto& [member, shown] : {std::pair{"", "probe: console true"}, {R"("console": false)", "probe: console false"}}) {
    Project(member);
    auto run = Play({"--project", dir_ / "game"});
    EXPECT_NE(run.err.find(shown), std::string::npos) << member << "\n" << run.err;
  }
#endif

  // The platform of the project is the phone's: a package folder is no package file for it.
  Project(R"("platform": "android")");
  auto phone = Play({"--project", dir_ / "game"});
  EXPECT_EQ(phone.code, 1);
  EXPECT_NE(phone.err.find("with --platform android, --package names the package file (.apk)"), std::string::npos)
      << phone.err;
  // The same project and package folder play once the flag replaces the project's platform.
  EXPECT_EQ(Play({"--project", dir_ / "game", "--platform", "windows-player"}).code, 0);

  // Without a project the client is as it always was.
  fs::remove(dir_ / "game/holmfast.json");
  // The project file has to be gone first, since --package alone would find it beside the package
  // folder, as in the second case above.
  auto plain = Play({"--package", dir_ / "game/package", "--data", dir_ / "data"});
  EXPECT_NE(plain.err.find("probe: 1280x720 at 30 fps, design 720, portrait false, landscape true, platform 2"),
            std::string::npos)
      << plain.err;
}

TEST_F(ProjectPlayerTest, ABadProjectStopsThePlayerNamingTheFileAndTheMember) {
  const std::string file = dir_ / "game/holmfast.json";
  // Zero is just below the accepted range of 1 to 1000.
  Project(R"("frame_rate": 0)");
  auto bad = Play({"--project", dir_ / "game"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("holmfast-player: " + file + ": \"frame_rate\" must be a whole number from 1 to 1000, not 0"),
            std::string::npos)
      << bad.err;
  Project(R"("platform": "amiga")");
  bad = Play({"--project", dir_ / "game"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find(file + ": \"platform\": unknown platform \"amiga\""), std::string::npos) << bad.err;
  // A missing file is an error when --project asks for it, although a run with --package goes on
  // without one.
  fs::remove(file);
  bad = Play({"--project", dir_ / "game"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find(file + ": cannot be read"), std::string::npos) << bad.err;
}

TEST_F(ProjectPlayerTest, ReloadRestartMakesTheWatcherRestartTheScripts) {
  Project(R"("reload": "restart")");
  // Unlike the probe, this script does not quit, so the player is still there when a file changes.
  // Its line shows both the kind of start and the greeting of a second module.
  dir_.Write("game/lua/game.lua", R"(game = {}
function game.OnApplicationQuit() end
function game.Main(kind) print("probe: main " .. kind .. " " .. require("screens/first").greeting) end
)");
  // SetUp packed the probe, so the package is built again with this script.
  ASSERT_EQ(Pack(dir_, {"build", "--project", dir_ / "game"}).code, 0);
  testing_support::BackgroundProgram player;
  player.Start(testing_support::ThroughEmulator({HOLMFAST_PLAYER, "--project", dir_ / "game", "--headless",
                                                 "--seconds", "100", "--watch", dir_ / "game/lua"}),
               dir_ / "player.log");
  // WaitFor returns a place in the log, and each later wait starts from there, so the lines must
  // come in this order. The file is changed only after the first greeting is seen; changed
  // earlier, it could be read at the first start.
  std::size_t at = player.WaitFor("probe: main game hello, world");
  dir_.Write("game/lua/screens/first.lua", "return { greeting = \"hello again\" }\n");
  at = player.WaitFor("restarting the scripts", at);
  player.WaitFor("probe: main ReStart hello again", at);
}

}  // namespace
