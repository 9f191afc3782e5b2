// The script watcher on the manual clock: an edited script is swapped into
// the running game, which stays where it was and hears game.OnReload; a
// game that asks for it is restarted instead.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "script/ScriptHostFixture.h"
#include "script/ScriptWatcher.h"

using namespace Holmfast;
using testing_support::ScriptHostFixture;

namespace {

// The game counts its frames in a local and keeps a screen open; its lobby
// module says what it shows.
constexpr const char* kGame = R"(game = {}
local frames = 0
function game.OnApplicationQuit() end
function game.Main(kind)
  started = kind .. ':0:0'
  lobby = require('ui.lobby.view')
  screen = 'lobby'
  UpdateBeat:Add(function() frames = frames + 1 end)
end
function game.Frames() return frames end
function game.OnReload(names) reloaded = table.concat(names, ',') end
)";

std::string Lobby(const std::string& title) {
  return "local M = {} local opened = 0\n"
         "function M.Open() opened = opened + 1 end\n"
         "function M.Title() return '" + title + " ' .. opened end\n"
         "return M\n";
}

class ScriptReloadTest : public ScriptHostFixture {
 protected:
  ScriptWatcher* Watch() {
    Package({{"game.lua", kGame}, {"ui/lobby/view.lua", Lobby("one")}});
    Start();
    EXPECT_TRUE(StartedWith("game:0:0"));
    auto* watcher = engine::GameObject::Create("ScriptWatcher")->AddComponent<ScriptWatcher>();
    watcher->Watch(dir / "src");
    Run("lobby.Open()");
    return watcher;
  }
};

TEST_F(ScriptReloadTest, AnEditedScriptIsSwappedInAndTheGameStaysWhereItWas) {
  ScriptWatcher* watcher = Watch();
  Frames(3, 0.1);
  const int framesBefore = std::stoi(Eval("game.Frames()"));

  dir.Write("src/ui/lobby/view.lua", Lobby("two"));
  Frames(3, 0.1);
  EXPECT_EQ(watcher->reloads(), 1);
  EXPECT_TRUE(Logged(engine::LogType::Info, "scripts swapped in: ui.lobby.view"));
  EXPECT_EQ(Eval("lobby.Title()"), "two 1") << "the module's local kept its count";
  EXPECT_EQ(Eval("screen"), "lobby");
  EXPECT_EQ(Eval("reloaded"), "ui.lobby.view");
  EXPECT_GT(std::stoi(Eval("game.Frames()")), framesBefore) << "the frame count went on from where it was";
  EXPECT_EQ(Eval("started"), "game:0:0") << "no restart";

  dir.Write("src/ui/lobby/view.lua", "local M = {} error('lobby closed') return M");
  Frames(3, 0.1);
  EXPECT_TRUE(LoggedContaining(engine::LogType::Error, "script reload skipped, the running one stays: ui/lobby/view.lua"));
  EXPECT_EQ(Eval("lobby.Title()"), "two 1");
}

TEST_F(ScriptReloadTest, AGameThatAsksForItIsRestarted) {
  ScriptWatcher* watcher = Watch();
  watcher->restartOnChange = true;
  dir.Write("src/ui/lobby/view.lua", Lobby("two"));
  Frames(3, 0.1);
  EXPECT_TRUE(Logged(engine::LogType::Info, "scripts changed: packed 2 scripts into 2 bundles; restarting the scripts"));
  ASSERT_TRUE(StartedWith("ReStart:0:0"));
  EXPECT_EQ(Eval("lobby.Title()"), "two 0");
}

}  // namespace
