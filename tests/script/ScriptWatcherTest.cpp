// The script watcher of the desktop player on the manual clock: a module
// three folders deep, in a bundle beyond the 25, is edited and the game that
// asks for restarts restarted with it.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "script/ScriptHostFixture.h"
#include "script/ScriptWatcher.h"

using namespace Holmfast;
using testing_support::ScriptHostFixture;

namespace {

constexpr const char* kGame =
    "game = {} function game.OnApplicationQuit() end "
    "function game.Main(k) started = k .. ':0:0' price = require('ui.shop.item.price') end";

class ScriptWatcherTest : public ScriptHostFixture {};

TEST_F(ScriptWatcherTest, AnEditedDeepModuleIsReloadedAtTheNextLookAndOneThatDoesNotCompileIsNot) {
  Package({{"game.lua", kGame}, {"ui/shop/item/price.lua", "return 'one'"}});
  Start();
  ASSERT_TRUE(StartedWith("game:0:0"));
  auto* watcher = engine::GameObject::Create("ScriptWatcher")->AddComponent<ScriptWatcher>();
  watcher->restartOnChange = true;
  watcher->Watch(dir / "src");

  dir.Write("src/ui/shop/item/price.lua", "return 'two, edited'");
  Frames(2, 0.1);
  EXPECT_EQ(watcher->reloads(), 0) << "the tree is looked at every 0.25 s";
  Frame(0.1);
  EXPECT_EQ(watcher->reloads(), 1);
  EXPECT_TRUE(Logged(engine::LogType::Info,
                     "scripts changed: packed 2 scripts into 2 bundles; restarting the scripts"));
  ASSERT_TRUE(StartedWith("ReStart:0:0"));
  EXPECT_EQ(Eval("price"), "two, edited");

  dir.Write("src/ui/shop/item/price.lua", "return 'three");
  Frames(3, 0.1);
  EXPECT_EQ(watcher->reloads(), 1);
  EXPECT_TRUE(LoggedContaining(engine::LogType::Error,
                               "script reload skipped, the running scripts stay: ui/shop/item/price.lua:1:"));
  EXPECT_EQ(Eval("price"), "two, edited");
}

}  // namespace
