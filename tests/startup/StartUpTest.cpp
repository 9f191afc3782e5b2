/*
 * Checks the start of a Windows desktop player, from adding Main to the host object up to the
 * start of the game's scripts. StartDesktopPlayer sets the platform and folders and writes
 * version.json before it adds Main, because start-up begins with that component. The tests then
 * read the outcome from the host's components, the facade, the screen settings, the log and the
 * recorded Java calls. What needs a later frame is reached by ticking the engine.
 */
#include <gtest/gtest.h>

#include "debug/ProfilerLog.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/device/JavaStandIn.h"
#include "host/AppConst.h"
#include "host/Facade.h"
#include "host/Names.h"
#include "host/ThreadMgr.h"
#include "net/NetworkManager.h"
#include "patch/VersionCfg.h"
#include "res/ResourceManager.h"
#include "script/LuaManager.h"
#include "startup/GameManager.h"
#include "startup/StartUpCommand.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

using namespace Holmfast;
using testing_support::EngineFixture;

namespace {

class StartUpTest : public EngineFixture {
 protected:
  testing_support::TempDir dir;

  // The first scene of a Windows desktop player: the host object with Main.
  void StartDesktopPlayer(const std::string& versionJson) {
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
    engine::Application::SetFolders(dir / "app", dir / "data", dir / "app/StreamingAssets");
    // An empty text leaves the file out altogether, so those tests start without a version.json.
    if (!versionJson.empty()) dir.Write("app/StreamingAssets/version.json", versionJson);
    host = engine::GameObject::Create("GameManager");
    // Start-up does its first part inside this call: the tests find the managers attached right
    // after it, without a frame in between.
    host->AddComponent<Main>();
  }

  // Null until StartDesktopPlayer has run, so a test has to call that first.
  engine::GameObject* host = nullptr;
};

TEST_F(StartUpTest, AttachesTheFourManagersInOrderAndRunsOnce) {
  StartDesktopPlayer("");
  auto& components = host->components();
#ifdef HOLMFAST_DEBUG_CONSOLE
  // Main and the four managers make five; the console build adds one more at the end, which leaves
  // the indexes below the same in both builds.
  constexpr std::size_t kComponents = 6;  // the debug console after the managers
#else
  constexpr std::size_t kComponents = 5;
#endif
  // An ASSERT, since the indexes below would run past the end of a shorter list.
  ASSERT_EQ(components.size(), kComponents);
  EXPECT_TRUE(dynamic_cast<Main*>(components[0].get()));
  EXPECT_TRUE(dynamic_cast<LuaManager*>(components[1].get())) << "the Lua state exists before the others";
  EXPECT_TRUE(dynamic_cast<NetworkManager*>(components[2].get()));
  EXPECT_TRUE(dynamic_cast<ResourceManager*>(components[3].get()));
  EXPECT_TRUE(dynamic_cast<GameManager*>(components[4].get())) << "GameManager is set up last";
#ifdef HOLMFAST_DEBUG_CONSOLE
  EXPECT_TRUE(dynamic_cast<ProfilerLog*>(components[5].get()));
#endif
  auto& facade = AppFacade::Instance();
  EXPECT_EQ(facade.GetManager<GameManager>(ManagerName::Game), GameManager::Instance().get());
  EXPECT_NE(facade.GetManager<LuaManager>(ManagerName::Lua), nullptr);
  // The start-up command is gone once it has run, while the one for dispatching messages stays
  // registered. That is why the second StartUp below adds no component.
  EXPECT_FALSE(facade.HasCommand(NotiConst::START_UP));
  EXPECT_TRUE(facade.HasCommand(NotiConst::DISPATCH_MESSAGE));
  facade.StartUp();  // finds no command: nothing happens
  EXPECT_EQ(host->components().size(), kComponents);
}

TEST_F(StartUpTest, GameManagerInitSetsUpScreenAndFrameLoop) {
  StartDesktopPlayer("");
  EXPECT_TRUE(Logged(engine::LogType::Debug, "android 64bit=True")) << "the desktop player is no phone";
  EXPECT_EQ(engine::Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);
  EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::AutoRotation);
  // Auto rotation is limited by these four flags: with both portrait positions off and both
  // landscape ones on, the picture turns only between the two landscape positions.
  EXPECT_FALSE(engine::Screen::autorotateToPortrait());
  EXPECT_FALSE(engine::Screen::autorotateToPortraitUpsideDown());
  EXPECT_TRUE(engine::Screen::autorotateToLandscapeLeft());
  EXPECT_TRUE(engine::Screen::autorotateToLandscapeRight());
  EXPECT_EQ(engine::Application::targetFrameRate(), AppConst::GameFrameRate);
  EXPECT_EQ(host->sceneId(), 0) << "the host object survives scene changes";
  EXPECT_EQ(ThreadMgr::instance()->gameObject()->sceneId(), 0);
  EXPECT_TRUE(GameManager::Instance());
  // Adding the manager does not make the application active; the flag turns true with a focus
  // event, as the focus test shows.
  EXPECT_FALSE(GameManager::app_active());
}

TEST_F(StartUpTest, DesktopVersionIsLoadedOnTheSecondFrameThenTheScriptsStart) {
  StartDesktopPlayer("{\"version\":\"1.2.3\",\"chanel_name\":\"sorvantine\"}\n");
  auto* lua = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua);
  // The scene's first frame is the one Main woke up in; the check waits for the next.
  EXPECT_FALSE(currentVersionCfg()) << "the check waits one frame";
  EXPECT_EQ(lua->main_type(), "");
  // This one frame does both steps: the version is loaded and the scripts are started with the
  // type "game".
  Frame();
  ASSERT_TRUE(currentVersionCfg());
  EXPECT_EQ(currentVersionCfg()->version(), "1.2.3");
  EXPECT_EQ(lua->main_type(), "game");
  // Class lookups are left out, so that the count below covers just the calls made into Java.
  std::vector<engine::JavaStandIn::Record> calls;
  for (auto& record : engine::JavaBridge::standIn().records())
    if (record.kind != engine::JavaStandIn::Kind::FindClass) calls.push_back(record);
  ASSERT_EQ(calls.size(), 1u) << "the sorvantine channel hides its splash";
  EXPECT_EQ(calls[0].kind, engine::JavaStandIn::Kind::CallStatic);
  EXPECT_EQ(calls[0].className, "com.holmfast.game.SorvantineSdk");
  EXPECT_EQ(calls[0].member, "HidSplash");
  EXPECT_TRUE(calls[0].args.empty());
}

TEST_F(StartUpTest, OtherChannelsMakeNoJavaCall) {
  // The channel differs from the one above only in its capital S, so the comparison has to respect
  // case.
  StartDesktopPlayer("{\"version\":\"1.0.0\",\"chanel_name\":\"Sorvantine\"}\n");
  // One frame was enough for the check in the test above, so after two a call would have been
  // recorded.
  Frames(2);
  // Here the records are not filtered: not even a class lookup may take place.
  EXPECT_TRUE(engine::JavaBridge::standIn().records().empty());
}

TEST_F(StartUpTest, FocusChangesReachTheManagerAndResetReconnect) {
  StartDesktopPlayer("");
  auto* net = AppFacade::Instance().GetManager<NetworkManager>(ManagerName::Network);
  ASSERT_NE(net, nullptr);
  // A reference, so that the checks below see the manager's live flag. It is set to true again
  // before the second event because losing and gaining focus must each clear it.
  bool& dontReconnect = net->reconnect().dontReconnect;
  dontReconnect = true;
  engine->SendApplicationFocus(false);
  EXPECT_FALSE(GameManager::app_active());
  EXPECT_FALSE(dontReconnect);
  dontReconnect = true;
  engine->SendApplicationFocus(true);
  EXPECT_TRUE(GameManager::app_active());
  EXPECT_FALSE(dontReconnect);
  // While the scripts load, the flag and the network are updated, but there
  // is no "game" table to tell yet.
  EXPECT_FALSE(Logged(engine::LogType::Error, "Lua function game.OnApplicationFocus not exists"));
}

TEST_F(StartUpTest, StatusViewGoesOnGlobalGenerator) {
  // Created before the player starts, since start-up puts its view on this object while Main is
  // being added.
  auto* generator = engine::GameObject::Create("GlobalGenerator");
  StartDesktopPlayer("");
  EXPECT_TRUE(generator->GetComponent<AppView>());
}

}  // namespace
