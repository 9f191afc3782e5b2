/*
 * Starts the Lua host on small script packages and checks what the scripts saw and did. Most tests
 * write scripts with Package, call Start, wait in StartedWith for the global started that Main
 * sets, and then read other globals with Eval. Anything that alters the package has to come
 * between Package and Start. The two tests of patched bundles skip both helpers: they write a zip
 * package and a data directory by hand, switch the platform to Android and add the Main component
 * themselves, so that a patched bundle can be told from a packaged one.
 */
#include <gtest/gtest.h>

#include "startup/GameManager.h"
#include "script/UtilBridge.h"
#include "script/ScriptHostFixture.h"
#include "support/ZipPackage.h"

using namespace Holmfast;
using testing_support::ScriptHostFixture;

namespace {

// Main joins its three arguments with colons, so a first start with game, 0 and 0 leaves started
// as "game:0:0". It requires ui.panel itself, so a package whose Main is to run to its end must
// also hold ui/panel.lua; panel then shows that a script of another bundle was found.
const char* kGame = R"(
game = {}
starts = (starts or 0)
function game.Main(kind, a, b)
  started = kind .. ":" .. a .. ":" .. b
  local ui = require("ui.panel")
  panel = ui.name
end
)";

class LuaManagerTest : public ScriptHostFixture {};

TEST_F(LuaManagerTest, FirstStartCallsMainWithGameAndLoadsScriptsFromTheirBundles) {
  Package({{"game.lua", kGame}, {"ui/panel.lua", "return { name = 'from lua_ui' }"}});
  Start();
  ASSERT_TRUE(StartedWith("game:0:0"));
  EXPECT_EQ(Eval("panel"), "from lua_ui");
  EXPECT_EQ(lua()->main_type(), "game");
  Frame();
  EXPECT_EQ(Eval("type(UpdateBeat)"), "table") << "the runtime's base script has run";
}

// Focus and quit reach "game" once the scripts run, in the order they come;
// before, while the scripts load, there is no "game" to tell.
TEST_F(LuaManagerTest, FocusAndQuitReachTheScriptsOnceTheyRun) {
  Package({{"game.lua", R"(
game = {}
heard = ""
function game.Main(kind) started = kind end
function game.OnApplicationFocus(focus) heard = heard .. (focus and "gain " or "loss ") end
function game.OnApplicationQuit() heard = heard .. "quit" end
)"}});
  Start();
  // Sent before any frame has run. The scripts must not hear it later either: a queued event would
  // make heard "gain " at the check below, and a call into the missing table would log the error
  // that the last line rules out.
  engine->SendApplicationFocus(true);
  ASSERT_TRUE(StartedWith("game"));
  EXPECT_TRUE(lua()->running());
  EXPECT_EQ(Eval("heard"), "");
  engine->SendApplicationFocus(false);
  engine->SendApplicationFocus(true);
  engine->SendApplicationQuit();
  EXPECT_EQ(Eval("heard"), "loss gain quit");
  EXPECT_FALSE(Logged(engine::LogType::Error, "Lua function game.OnApplicationFocus not exists"));
}

// The 25 bundle loads go out together: one frame for all of them, not one
// frame each, so Main runs in the fourth frame as the desktop player starts.
TEST_F(LuaManagerTest, MainRunsInTheFourthFrameWithEveryBundleLoaded) {
  Package({{"game.lua", kGame}, {"ui/panel.lua", "return { name = 'from lua_ui' }"}});
  Start();
  // The exact count matters: with a frame for each bundle, Main would run only after more than 25
  // frames.
  EXPECT_EQ(FramesUntilSettled([&] { return Eval("started") == "game:0:0"; }), 4)
      << "frame 1 checks the version and asks for the patch lists, frame 2 has them, frame 3 takes the "
         "dispatched completion and asks for every bundle, frame 4 has them all and calls Main";
  EXPECT_EQ(Eval("panel"), "from lua_ui");
  EXPECT_TRUE(lua()->loader()->bundles().contains("lua_ui"));
}

TEST_F(LuaManagerTest, RestartRequestedInsideAScriptCallRunsAfterItReturns) {
  // Ask calls the host's callback in the middle of its own body and then sets a global. That
  // global can only be set if the state that runs Ask is still open when the callback returns.
  Package({{"game.lua", std::string(kGame) + R"(
function game.OnApplicationQuit() quitCalled = true end
function setRestart(f) restart = f end
function game.Ask() restart(); afterRestartCall = "same state" end
)"},
           {"ui/panel.lua", "return { name = 'x' }"}});
  Start();
  ASSERT_TRUE(StartedWith("game:0:0"));
  LuaManager* manager = lua();
  auto setRestart = manager->getFunction("setRestart");
  ASSERT_TRUE(setRestart);
  // The callback stands for host code reached from a script: Restart is called while Lua frames of
  // the old state are still on the stack. The empty vector means that the script gets no results
  // back.
  setRestart->Call(std::vector<engine::Variant>{engine::MakeCallable([manager](std::span<const engine::Variant>) {
    manager->Restart();
    return std::vector<engine::Variant>{};
  })});
  // Kept only to be compared. The restart replaces the state, so this pointer must not be used to
  // reach Lua after the wait for "ReStart:0:0".
  lua::State* before = manager->lua();
  Util::CallMethod("game", "Ask", {});
  EXPECT_EQ(manager->lua(), before) << "never within the call";
  EXPECT_EQ(Eval("afterRestartCall"), "same state");
  // Eval turns an unset global into the text "nil", so this says that the quit hook has not run by
  // the time Ask returns.
  EXPECT_EQ(Eval("quitCalled"), "nil");
  // The same game.lua runs again, and its Main now gets ReStart as kind. Waiting for "game:0:0"
  // here would prove nothing, as the old state still holds that value.
  ASSERT_TRUE(StartedWith("ReStart:0:0"));
  EXPECT_EQ(Eval("afterRestartCall"), "nil") << "a new state";
  EXPECT_EQ(manager->main_type(), "ReStart");
  EXPECT_TRUE(GameManager::Instance());
}

TEST_F(LuaManagerTest, ABundleMissingFromThePackageIsSkipped) {
  Package({{"game.lua", "game = {} function game.Main(k) started = k .. ':0:0' ok = pcall(require, 'ai.brain') end"},
           {"ai/brain.lua", "return 1"}});
  // Scripts of the folder ai are packed into lua_ai.bundle3d. The file is removed after Package
  // has written it and before the start looks for it; Main must still run, and its pcall turns the
  // failed require into false.
  std::filesystem::remove(dir / "app/StreamingAssets/lua/lua_ai.bundle3d");
  Start();
  ASSERT_TRUE(StartedWith("game:0:0"));
  EXPECT_EQ(Eval("ok"), "false") << "its scripts are missing";
}

// Folders beyond the 25 (a screen three folders deep, a team's own lib/)
// come from the list the pack wrote, after the 25.
TEST_F(LuaManagerTest, ScriptsOfAnyFolderAreRequiredThroughTheList) {
  Package({{"game.lua", "game = {} function game.Main(k) started = k .. ':0:0' "
                        "price = require('ui.shop.item.price').text .. ' ' .. require('lib.strings').join('a', 'b') end"},
           {"ui/shop/item/price.lua", "return { text = 'deep price' }"},
           {"lib/strings.lua", "return { join = function(a, b) return a .. '+' .. b end }"}});
  Start();
  ASSERT_TRUE(StartedWith("game:0:0")) << testing::PrintToString(Messages(engine::LogType::Error));
  EXPECT_EQ(Eval("price"), "deep price a+b");
  EXPECT_TRUE(lua()->loader()->bundles().contains("lua_ui_shop_item"));
  EXPECT_TRUE(Messages(engine::LogType::Error).empty());
}

// A list line naming a file outside the lua/ folder is refused: a patch list
// or package cannot make the host read other files as scripts.
TEST_F(LuaManagerTest, AListedNameOutsideTheLuaFolderIsRefusedAndTheRestLoad) {
  // Only the require of secret is inside a pcall. If the good bundle were dropped along with the
  // refused one, the plain require of lib.x would raise and lib would stay unset.
  Package({{"game.lua", "game = {} function game.Main(k) started = k .. ':0:0' "
                        "ok, secret = pcall(require, 'secret') lib = require('lib.x') end"},
           {"lib/x.lua", "return 'lib'"}});
  // A well-formed bundle with a script that would load, so the refusal can only come from where
  // the file lies.
  auto secret = engine::AssetBundle::Serialize({{"secret.lua.bytes", {'r', 'e', 't', 'u', 'r', 'n', ' ', '1'}}});
  dir.Write("app/secret.bundle3d", std::string(secret.begin(), secret.end()));
  // Replaces the list that Package wrote. From app/StreamingAssets, the first line climbs out of
  // lua and then out of StreamingAssets to app/secret.bundle3d, a file that does exist. The bad
  // line comes first, so that loading lua_lib shows that reading the list goes on after a refusal.
  dir.Write("app/StreamingAssets/lua/bundleList.txt", "lua/../../secret.bundle3d\nlua/lua_lib.bundle3d\n");
  Start();
  ASSERT_TRUE(StartedWith("game:0:0"));
  EXPECT_EQ(Eval("ok"), "false");
  EXPECT_EQ(Eval("lib"), "lib");
  EXPECT_TRUE(Logged(engine::LogType::Error, "lua/bundleList.txt: \"lua/../../secret.bundle3d\" is not a script "
                                             "bundle of the lua/ folder beyond the 25; skipped"));
}

TEST_F(LuaManagerTest, CloseTwiceAndBeforeTheScriptsStartIsHarmless) {
  Package({{"game.lua", kGame}});
  Start();
  // No frame has run since Start, so the start is still under way when the first Close comes; the
  // second finds the host already closed.
  lua()->Close();
  lua()->Close();
  EXPECT_EQ(lua()->lua(), nullptr);
  // One frame more than the four a start takes, so a start that outlived the close would have
  // called Main by now.
  Frames(5);
  // Drops whatever the start and the closes logged, so that the check below is about CallMethod
  // alone.
  log.clear();
  Util::CallMethod("game", "Main", {});  // no state to call into: nothing happens
  EXPECT_TRUE(Messages(engine::LogType::Error).empty());
  EXPECT_EQ(lua()->main_type(), "game") << "the start was cut short by the close";
}

TEST_F(LuaManagerTest, CallMethodJoinsModuleAndFunction) {
  Package({{"game.lua", "game = {} function game.Main(k) started = k .. ':0:0' end\n"
                        "function logMsg(m) logged = m end\nfunction game.Echo(a, b) echoed = a .. b end"}});
  Start();
  ASSERT_TRUE(StartedWith("game:0:0"));
  // With an empty module the function is looked up as the global logMsg, with no dot before it.
  Util::CallMethod("", "logMsg", {std::string("empty module")});
  EXPECT_EQ(Eval("logged"), "empty module");
  // The number 1 reaches Lua as a number, and the concatenation in Echo makes "a1" of it.
  Util::CallMethod("game", "Echo", {std::string("a"), 1});
  EXPECT_EQ(Eval("echoed"), "a1");
  Util::CallMethod("game", "Missing", {});
  EXPECT_TRUE(Logged(engine::LogType::Error, "Lua function game.Missing not exists"));
}

// A script that calls through the host sees the error of what it called;
// the host's own calls stay protected and log it.
TEST_F(LuaManagerTest, ScriptCallersSeeErrorsTheHostLogs) {
  // The line breaks in this source count: mod.raise stands on the second line, which is why the
  // messages below start with "game.lua:2:".
  Package({{"game.lua", "game = {} function game.Main(k) started = k .. ':0:0' end\n"
                        "mod = {} function mod.raise() error('boom') end\n"
                        "function mod.ok(a) okCalled = a end\n"}});
  Start();
  ASSERT_TRUE(StartedWith("game:0:0"));
  // Here call is a Lua expression that gives pcall's results, and seen is the first two of them as
  // text, joined by a space. A call that succeeds without a result therefore reads "true nil".
  struct Case {
    const char* call;
    const char* seen;
  } cases[] = {
      {"pcall(Holmfast.Util.CallMethod, 'mod', 'raise', {})", "false game.lua:2: boom"},
      {"pcall(Holmfast.Util.CallMethod, 'mod', 'raise')", "false game.lua:2: boom"},
      {"pcall(Holmfast.Util.DoString, 'error(\"chunk failed\")', 'c')", "false c:1: chunk failed"},
      {"pcall(Holmfast.Util.DoString, 'this is not lua', 'c')", "false c:1: '=' expected near 'is'"},
      {"pcall(Holmfast.Util.CallMethod, 'mod', 'ok', {7})", "true nil"},
      {"pcall(Holmfast.Util.CallMethod, 'mod', 'missing', {})", "true nil"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    log.clear();
    // Eval takes an expression, so the statements are wrapped in a function that is called at
    // once. Taking ok and e into locals keeps both of pcall's results.
    EXPECT_EQ(Eval("(function() local ok, e = " + std::string(c.call) + " return tostring(ok) .. ' ' .. tostring(e) end)()"),
              c.seen);
    // The case of the missing function is let off: that one may log, while the calling script sees
    // a plain success and no error.
    EXPECT_TRUE(Messages(engine::LogType::Error).empty() || std::string(c.call).find("missing") != std::string::npos)
        << "an error passed on to the script is not also logged";
  }
  // The table {7} is the argument list and not the argument, so mod.ok received 7.
  EXPECT_EQ(Eval("okCalled"), "7");

  log.clear();
  // Neither failure may leave the call: the second is only reached if the first was caught. The
  // messages are compared by their start, since a stack traceback follows.
  Util::CallMethod("mod", "raise", {});
  Util::DoString("error('host chunk')", "h");
  auto errors = Messages(engine::LogType::Error);
  ASSERT_EQ(errors.size(), 2u) << "the host's calls log and go on";
  EXPECT_TRUE(errors[0].starts_with("game.lua:2: boom\nstack traceback:")) << errors[0];
  EXPECT_TRUE(errors[1].starts_with("h:1: host chunk")) << errors[1];
}

TEST_F(LuaManagerTest, AFailingMainLeavesTheLooperOff) {
  // Main sets started before it raises, so the test can still wait for it although the start
  // fails.
  Package({{"game.lua", "game = {} function game.Main(k) started = k .. ':0:0' error('main failed') end\n"
                        "ticks = 0\n"}});
  Start();
  ASSERT_TRUE(StartedWith("game:0:0"));
  // The listener is added from the host after Main has failed, and DoString must succeed. A count
  // that stays at 0 then means that UpdateBeat is not being driven, not that the listener is
  // missing.
  ASSERT_TRUE(lua()->DoString("UpdateBeat:Add(function() ticks = ticks + 1 end)", "t"));
  Frames(3);
  EXPECT_EQ(Eval("ticks"), "0");
  EXPECT_TRUE(LoggedContaining(engine::LogType::Error, "main failed"));
}

}  // namespace

namespace {

// Makes a bundle with a single script and returns it as a string that can go into a zip or a file.
// The entry is the file name alone, such as "panel.lua.bytes" for ui.panel, because the folder is
// already in the bundle's name. Copying by iterators keeps zero bytes in the data.
std::string BundleBytes(const std::string& entry, const std::string& source) {
  auto bytes = engine::AssetBundle::Serialize({{entry, std::vector<std::uint8_t>(source.begin(), source.end())}});
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(LuaManagerTest, APatchedBundleIsReadFromTheDataDirectoryOnAPhone) {
  const std::string version = "{\"version\":\"1.0.0\",\"soft_version\":\"1\"}\n";
  testing_support::WriteZip(dir / "game.apk",
                            {{"assets/version.json", version},
                             {"assets/lua/lua.bundle3d",
                              BundleBytes("game.lua.bytes", "game = {} function game.Main(k) started = k .. ':0:0' "
                                                            "panel = require('ui.panel') end")},
                             {"assets/lua/lua_ui.bundle3d", BundleBytes("panel.lua.bytes", "return 'from the package'")},
                             {"assets/lua/lua_ai.bundle3d", BundleBytes("brain.lua.bytes", "return 'package ai'")}});
  dir.Write("data/version.json", version);
  // Names the patched files, one per line with tabs between path, MD5 and size. Only the ui bundle
  // is listed and present in the data directory, so ui.panel must come from there and ai.brain
  // from the package.
  dir.Write("data/patchMd5.lua", "lua/lua_ui.bundle3d\tmd5\t10\n");
  dir.Write("data/lua/lua_ui.bundle3d", BundleBytes("panel.lua.bytes", "return 'patched'"));
  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  // Platform and folders are set before the component is created, so that its start already finds
  // the zip and the data directory.
  engine::Application::SetFolders(dir / "game.apk", dir / "data", "");
  engine::GameObject::Create("GameManager")->AddComponent<Holmfast::Main>();
  ASSERT_TRUE(StartedWith("game:0:0"));
  EXPECT_EQ(Eval("panel"), "patched");
  EXPECT_EQ(Eval("require('ai.brain')"), "package ai");
}

// A patch may change a deep module's bundle, and add a folder by patching the list too.
TEST_F(LuaManagerTest, PatchedBundlesBeyondThe25AndAPatchedListAreReadFromTheDataDirectory) {
  const std::string version = "{\"version\":\"1.0.0\",\"soft_version\":\"1\"}\n";
  testing_support::WriteZip(
      dir / "game.apk",
      {{"assets/version.json", version},
       {"assets/lua/lua.bundle3d",
        BundleBytes("game.lua.bytes", "game = {} function game.Main(k) started = k .. ':0:0' "
                                      "price = require('ui.shop.item.price') added = require('lib.added') end")},
       {"assets/lua/bundleList.txt", "lua/lua_ui_shop_item.bundle3d\n"},
       {"assets/lua/lua_ui_shop_item.bundle3d", BundleBytes("price.lua.bytes", "return 'package price'")}});
  dir.Write("data/version.json", version);
  // The list of bundles is itself a patched file and has its own line here, beside the two
  // bundles.
  dir.Write("data/patchMd5.lua",
            "lua/lua_ui_shop_item.bundle3d\tmd5\t10\nlua/bundleList.txt\tmd5\t10\nlua/lua_lib.bundle3d\tmd5\t10\n");
  dir.Write("data/lua/lua_ui_shop_item.bundle3d", BundleBytes("price.lua.bytes", "return 'patched price'"));
  // Repeats the package's only line and adds lua_lib. The package knows nothing of lua_lib, so
  // added can only be set if this copy of the list was read.
  dir.Write("data/lua/bundleList.txt", "lua/lua_ui_shop_item.bundle3d\nlua/lua_lib.bundle3d\n");
  dir.Write("data/lua/lua_lib.bundle3d", BundleBytes("added.lua.bytes", "return 'added by the patch'"));
  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  engine::Application::SetFolders(dir / "game.apk", dir / "data", "");
  engine::GameObject::Create("GameManager")->AddComponent<Holmfast::Main>();
  ASSERT_TRUE(StartedWith("game:0:0")) << testing::PrintToString(Messages(engine::LogType::Error));
  EXPECT_EQ(Eval("price"), "patched price");
  EXPECT_EQ(Eval("added"), "added by the patch");
}

}  // namespace

namespace {

TEST_F(LuaManagerTest, DispatchMessageHandsIdAndBufferToNetworkOnSocket) {
  Package({{"game.lua", "game = {} Network = {} function game.Main(k) started = k .. ':0:0' end\n"
                        "function Network.OnSocket(id, value) dispatched = id .. ':' .. value end"}});
  Start();
  ASSERT_TRUE(StartedWith("game:0:0"));
  // No frame runs between the send and the check, so Network.OnSocket has to be called within
  // SendMessageCommand itself.
  AppFacade::Instance().SendMessageCommand(NotiConst::DISPATCH_MESSAGE, SocketMessage{7, std::string("body")});
  EXPECT_EQ(Eval("dispatched"), "7:body");
}

}  // namespace
