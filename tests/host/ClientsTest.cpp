// Two clients in one process: each has its own facade, controller and
// managers, settings and folders, singletons and dispatcher, and a worker
// action runs in the client that handed it over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/ClientContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/ThreadPool.h"
#include "host/AppConst.h"
#include "host/Base.h"
#include "host/Facade.h"
#include "host/Singleton.h"
#include "host/ThreadMgr.h"
#include "host/UtilPlatform.h"
#include "support/ClientFixture.h"
#include "support/TestClient.h"

using namespace Holmfast;
using engine::ClientContext;

namespace {

struct Registered : Manager {};
struct Ping : ControllerCommand {
  // Static, so it counts runs started from either client. It is still 0 after b sends "Ping" only
  // because b finds no command of a's.
  static inline int runs = 0;
  void Execute(const IMessage&) override { ++runs; }
};
// Nothing but a's scope writes count, so the 5 set there would show up in b if both clients shared
// one instance.
struct Tally : Singleton<Tally> {
  int count = 0;
};

// A client on a platform of its own, with its host object.
struct HostClient : testing_support::TestClient {
  // All of this runs through In, so the platform, the folders and the "GameManager" object belong
  // to this client and not to the fixture's own. Both clients get an object of that name, which
  // lets the tests tell them apart by pointer.
  HostClient(int platform, const std::string& folder) {
    In([&] {
      engine::Application::SetPlatform(platform);
      engine::Application::SetFolders("/" + folder + "/app", "/" + folder + "/data",
                                      "/" + folder + "/app/StreamingAssets");
      engine::GameObject::Create("GameManager");
    });
  }
};

// The clients are made inside a fresh client of the test's own, which
// would hear whatever reached neither.
class ClientsTest : public testing_support::ClientFixture {
 protected:
  // Platforms and folder prefixes differ on purpose: a value that leaks from one client to the
  // other reads "/a/..." where "/b/..." is expected.
  HostClient a{engine::RuntimePlatform::Android, "a"};
  HostClient b{engine::RuntimePlatform::WindowsPlayer, "b"};
};

TEST_F(ClientsTest, EachClientHasItsOwnFacadeManagersAndCommands) {
  Registered* managerOfA = nullptr;
  AppFacade* facadeOfA = nullptr;
  {
    // The client stays current until the closing brace. The inner block ends a's scope before b's
    // is entered, and the two pointers are kept outside it for the comparisons.
    ClientContext::Scope in(a.context);
    facadeOfA = &AppFacade::Instance();
    managerOfA = facadeOfA->AddManager<Registered>("Registered");
    facadeOfA->RegisterCommand("Ping", CommandType<Ping>());
  }
  ClientContext::Scope in(b.context);
  EXPECT_NE(&AppFacade::Instance(), facadeOfA);
  // Same name and type as the manager added in a, so a null result shows that the lookup is per
  // client.
  EXPECT_EQ(AppFacade::Instance().GetManager<Registered>("Registered"), nullptr);
  EXPECT_FALSE(AppFacade::Instance().HasCommand("Ping"));
  AppFacade::Instance().SendMessageCommand("Ping");
  EXPECT_EQ(Ping::runs, 0) << "b's message runs no command of a";
  Registered* managerOfB = AppFacade::Instance().AddManager<Registered>("Registered");
  ASSERT_NE(managerOfB, nullptr);
  EXPECT_NE(managerOfB, managerOfA);
  // The name alone would fit either client's host object. Find searches the current client, so
  // this pins the facade to b's.
  EXPECT_EQ(AppFacade::Instance().AppGameManager(), engine::GameObject::Find("GameManager"))
      << "b's registry finds b's host object";
  EXPECT_NE(AppFacade::Instance().AppGameManager(), managerOfA->gameObject());
}

TEST_F(ClientsTest, EachClientHasItsOwnSettingsFoldersAndSingletons) {
  {
    ClientContext::Scope in(a.context);
    AppConst::Settings().UserId = "player a";
    AppConst::Settings().TestExtranet = true;
    Tally::Instance().count = 5;
    EXPECT_EQ(Util::DataPath(), "/a/data/");
    EXPECT_EQ(LuaConst::Get().luaDir, "/a/app/Holmfast/Lua");
  }
  ClientContext::Scope in(b.context);
  EXPECT_EQ(AppConst::Settings().UserId, "");
  EXPECT_FALSE(AppConst::Settings().TestExtranet);
  // b reads "android" although its platform is WindowsPlayer; the test never sets this value.
  EXPECT_EQ(AppConst::Settings().TestExtranetType, "android");
  EXPECT_EQ(Tally::Instance().count, 0);
  EXPECT_EQ(Util::DataPath(), "/b/data/");
  EXPECT_EQ(Util::AppContentPath(), "/b/app/StreamingAssets/");
  EXPECT_EQ(LuaConst::Get().luaDir, "/b/app/Holmfast/Lua");
}

TEST_F(ClientsTest, EachClientHasItsOwnDispatcher) {
  // Both clients' actions write to this one list, so its contents after a frame tell whose
  // dispatcher has run.
  std::vector<std::string> ran;
  ThreadMgr* dispatcherOfA = nullptr;
  {
    ClientContext::Scope in(a.context);
    dispatcherOfA = ThreadMgr::instance();
    // The action goes to the dispatcher of the client current at this call, and it runs later,
    // when that client's frame is stepped outside the scope.
    ThreadMgr::QueueMainThread([&] { ran.push_back("a's action"); });
  }
  {
    ClientContext::Scope in(b.context);
    EXPECT_NE(ThreadMgr::instance(), dispatcherOfA);
    ThreadMgr::QueueMainThread([&] { ran.push_back("b's action"); });
  }
  a.Frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"a's action"}));
  b.Frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"a's action", "b's action"}));
}

TEST_F(ClientsTest, AWorkerActionRunsInTheClientThatHandedItOver) {
  std::vector<std::string> ran;
  {
    ClientContext::Scope in(a.context);
    // Gives a a dispatcher of its own, so that a.Frame() below has one that could wrongly pick up
    // the action.
    ThreadMgr::instance();
  }
  {
    ClientContext::Scope in(b.context);
    ThreadMgr::instance();
    // The worker's code names no client. The inner QueueMainThread can reach b's dispatcher only
    // if RunAsync carries the calling client over to the worker thread.
    ThreadMgr::RunAsync([&] {
      ThreadMgr::QueueMainThread([&] { ran.push_back("queued by b's worker"); });
    });
  }
  // The frames must not start before the worker has queued its action, or b.Frame() might find
  // nothing. After 30 seconds the test stops here.
  ASSERT_TRUE(engine::ThreadPool::Shared().WaitIdle(std::chrono::seconds(30)));
  a.Frame();
  EXPECT_TRUE(ran.empty()) << "the worker's action reaches b's dispatcher, not a's";
  b.Frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"queued by b's worker"}));
  ClientContext::Scope in(b.context);
  // Read inside b's scope, where RunAsync was called: the finished action no longer counts as
  // running.
  EXPECT_EQ(ThreadMgr::numThreads(), 0);
}

}  // namespace
