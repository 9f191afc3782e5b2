// The connection half of the network manager, with a real script host: the
// manager's reports reach a Lua table "networkmgr" that records every call,
// so each test checks the sequence exactly as the scripts see it, besides
// the manager's own state. The server is the reference server on loopback.
//
// Automatic checks are parked (last_check_time far ahead) and each test runs
// CheckState where it wants one, so waiting for I/O never runs a check by
// accident; one test covers the once-per-second pacing itself.
#include <gtest/gtest.h>

#include <asio.hpp>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "engine/core/ByteOrder.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "host/Facade.h"
#include "host/Names.h"
#include "lua/LuaState.h"
#include "net/ByteBuffer.h"
#include "net/KvNet.h"
#include "net/NetworkManager.h"
#include "net/UtilNet.h"
#include "script/LuaManager.h"
#include "script/UtilGeneral.h"
#include "startup/Bindings.h"
#include "support/EngineFixture.h"
#include "tools/server/ReferenceServer.h"

namespace {

using engine::LogType;
using Holmfast::AddressResolver;
using Holmfast::NetworkManager;
using Holmfast::ReferenceServer;
using KvCore::ENetworkState;

// Each stub is a closure over its own name, so a report appends exactly that name to `calls`.
// OnSocket records its id before it raises for 666, which lets a test see the failing delivery as
// well as the error. TakeCalls hands out the joined names and starts a new list, so nothing is
// seen twice, and an empty string means that no script function ran.
constexpr const char* kRecorder = R"(
calls = {}
local function record(name)
  return function() calls[#calls + 1] = name end
end
networkmgr = {}
for _, name in ipairs({"OnConnecting", "OnReconnecting", "OnSocketDisconnectWait", "OnConnected",
                       "OnConnectFail", "OnDisconnected", "OnSocketException", "Start", "Unload"}) do
  networkmgr[name] = record(name)
end
function networkmgr.OnSocket(id, buffer)
  calls[#calls + 1] = "OnSocket:" .. id
  if id == 666 then error("handler failed on purpose") end
end
function logMsg(op, text) calls[#calls + 1] = "logMsg:" .. op .. ":" .. text end
function TakeCalls()
  local text = table.concat(calls, ",")
  calls = {}
  return text
end
)";

// Binding to port 0 makes the system choose a free port. The number is read before the acceptor is
// destroyed on return, so the caller gets a loopback port that was just released and has no
// listener, and a connect to it is refused.
std::uint16_t ClosedPort() {
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0));
  return acceptor.local_endpoint().port();
}

class NetworkManagerTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    engine::GameObject::Create("GameManager");
    Holmfast::RegisterHostClasses();
    auto& facade = Holmfast::AppFacade::Instance();
    lua = facade.AddManager<Holmfast::LuaManager>(Holmfast::ManagerName::Lua);
    ASSERT_NE(lua, nullptr);
    ASSERT_TRUE(lua->DoString(kRecorder, "recorder"));
    manager = facade.AddManager<NetworkManager>(Holmfast::ManagerName::Network);
    ASSERT_NE(manager, nullptr);
    policy().last_check_time = 1e12;  // parked; see the file comment

    server = std::make_unique<ReferenceServer>();
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
  }

  // Every script call since the last look, in order, comma-separated.
  std::string Calls() {
    auto results = lua->getFunction("TakeCalls")->Call({});
    return results.empty() ? "<none>" : results[0].AsString();
  }

  // Lines of one level logged after `mark`, a count taken earlier with
  // Messages (the record is shared with the I/O threads; never clear it).
  std::vector<std::string> Since(engine::LogType type, std::size_t mark) const {
    auto all = Messages(type);
    // The clamp turns a mark beyond the end into an empty range instead of an iterator past it.
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end()};
  }

  // E_NWS_MAX stands for "no connection object at all". That differs from E_NWS_UNAVAILABLE, which
  // a released or unstarted connection reports.
  ENetworkState State() { return manager->currentNet() ? manager->currentNet()->State() : KvCore::E_NWS_MAX; }
  bool WaitState(ENetworkState state) { return FramesUntil([&] { return State() == state; }); }

  // The server has taken in its n-th connection (its accept can run after
  // the client already sees the connect complete).
  bool ServerAccepted(std::size_t accepted) {
    // The count is cumulative and compared exactly: the first connection makes it 1, and a test
    // that has reconnected once waits for 2.
    return FramesUntil([&] { return server->AcceptedConnections() == accepted; });
  }

  // Common starting point: connected on both ends, the connect already reported, and the record
  // empty again. Waiting for the accept matters to tests that go on to call CloseAll or
  // SendRawToAll, because the server can act on a connection only after taking it in. The
  // CheckState consumes the OnConnected report, which would otherwise turn up in the caller's
  // first comparison.
  void Connected() {
    ASSERT_TRUE(manager->ConnectToServer("127.0.0.1", server->port()));
    ASSERT_TRUE(WaitState(KvCore::E_NWS_CONNECTED));
    ASSERT_TRUE(ServerAccepted(1));
    manager->CheckState();
    ASSERT_EQ(Calls(), "OnConnected");
  }

  // Connected by the server's name "game.test", answered at once.
  void ConnectedByName() {
    Answer({"127.0.0.1"});
    ASSERT_TRUE(manager->ConnectToServer("game.test", server->port()));
    ASSERT_TRUE(WaitState(KvCore::E_NWS_CONNECTED));
    ASSERT_TRUE(ServerAccepted(1));
    manager->CheckState();
    ASSERT_EQ(Calls(), "OnConnected");
  }

  // A resolver with a fixed answer, given at once, instead of the system's.
  void Answer(std::vector<std::string> addresses, std::error_code ec = {}) {
    manager->resolver().SetNameResolver([addresses, ec](const std::string&, AddressResolver::ResolveDone done) {
      done(ec, addresses);
    });
  }

  Holmfast::ReconnectPolicy& policy() { return manager->reconnect(); }

  Holmfast::LuaManager* lua = nullptr;
  NetworkManager* manager = nullptr;
  std::unique_ptr<ReferenceServer> server;
};

// ---- reported sequences ----

TEST_F(NetworkManagerTest, AConnectIsReportedOnceWhenItCompletes) {
  ASSERT_TRUE(manager->ConnectToServer("127.0.0.1", server->port()));
  EXPECT_TRUE(Logged(LogType::Info, "Connect Info ip:127.0.0.1 port:" + std::to_string(server->port()) +
                                        " AddressFamily:InterNetwork"));
  ASSERT_TRUE(WaitState(KvCore::E_NWS_CONNECTED));
  manager->CheckState();
  EXPECT_EQ(Calls(), "OnConnected");
  // The state has not changed since the previous check, and only a change is reported.
  manager->CheckState();
  EXPECT_EQ(Calls(), "");
  EXPECT_TRUE(manager->IsConnected());
  // Scripts work with the bare number, and 4 is what they read while connected.
  EXPECT_EQ(manager->NetState(), 4u);
  // SetUp put the id counter back to 0, so the first connection is number 1.
  EXPECT_EQ(manager->currentNet()->id, 1);
}

TEST_F(NetworkManagerTest, AConnectStillRunningAtACheckIsReportedAsConnecting) {
  // A listener whose accept queue is full keeps further connects running.
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io);
  acceptor.open(asio::ip::tcp::v4());
  acceptor.bind({asio::ip::address_v4::loopback(), 0});
  acceptor.listen(0);
  asio::ip::tcp::socket filler(io);
  filler.connect(acceptor.local_endpoint());

  ASSERT_TRUE(manager->ConnectToServer("127.0.0.1", acceptor.local_endpoint().port()));
  manager->CheckState();
  EXPECT_EQ(Calls(), "OnConnecting");
  manager->CheckState();
  EXPECT_EQ(Calls(), "");
  EXPECT_EQ(policy().last_net_state, KvCore::E_NWS_CONNECTING);
}

TEST_F(NetworkManagerTest, AFailedFirstConnectIsReportedOnceAndReleased) {
  ASSERT_TRUE(manager->ConnectToServer("127.0.0.1", ClosedPort()));
  ASSERT_TRUE(WaitState(KvCore::E_NWS_CONNECTED_FAILED));
  manager->CheckState();
  EXPECT_EQ(Calls(), "OnConnectFail");
  EXPECT_EQ(State(), KvCore::E_NWS_UNAVAILABLE);
  // The next check reports 0 without a script call; then nothing more.
  manager->CheckState();
  manager->CheckState();
  EXPECT_EQ(Calls(), "");
  EXPECT_EQ(policy().last_net_state, 0);
  EXPECT_EQ(policy().netCount(), 1);
}

TEST_F(NetworkManagerTest, APeerCloseReconnectsOnceThenOnlyReports) {
  Connected();
  server->CloseAll();
  ASSERT_TRUE(WaitState(KvCore::E_NWS_DISCONNECT_RECV_0));
  manager->CheckState();
  EXPECT_EQ(Calls(), "OnReconnecting");
  EXPECT_TRUE(policy().dontReconnect);
  EXPECT_EQ(policy().reconnect_count, 1);
  EXPECT_TRUE(Logged(LogType::Info, "**** Start Reconnecting count 1"));
  EXPECT_TRUE(Logged(LogType::Info, "Reconnect Info ip:127.0.0.1 port:" + std::to_string(server->port()) +
                                        " AddressFamily:InterNetwork"));
  ASSERT_NE(manager->lastNet(), nullptr);
  EXPECT_EQ(manager->lastNet()->id, 1);
  EXPECT_EQ(manager->currentNet()->id, 2);

  ASSERT_TRUE(WaitState(KvCore::E_NWS_CONNECTED));
  ASSERT_TRUE(ServerAccepted(2));
  manager->CheckState();
  EXPECT_EQ(Calls(), "OnConnected");
  EXPECT_EQ(policy().reconnect_count, 0);

  // The flag stays: the second close is reported and released, no reconnect.
  server->CloseAll();
  ASSERT_TRUE(WaitState(KvCore::E_NWS_DISCONNECT_RECV_0));
  manager->CheckState();
  EXPECT_EQ(Calls(), "OnDisconnected");
  EXPECT_EQ(State(), KvCore::E_NWS_UNAVAILABLE);
  manager->CheckState();
  EXPECT_EQ(Calls(), "");
  EXPECT_EQ(policy().netCount(), 2);
}

TEST_F(NetworkManagerTest, AReceiveErrorReconnectsUnlessReconnectsAreOff) {
  Connected();
  server->CloseAll(/*reset=*/true);
  ASSERT_TRUE(WaitState(KvCore::E_NWS_DISCONNECT_RECV_1));
  manager->CheckState();
  EXPECT_EQ(Calls(), "OnReconnecting");
  EXPECT_FALSE(policy().dontReconnect);
  ASSERT_TRUE(WaitState(KvCore::E_NWS_CONNECTED));
  ASSERT_TRUE(ServerAccepted(2));
  manager->CheckState();
  EXPECT_EQ(Calls(), "OnConnected");

  // With reconnects off, state 7 is left alone: no report, no release.
  policy().dontReconnect = true;
  server->CloseAll(/*reset=*/true);
  ASSERT_TRUE(WaitState(KvCore::E_NWS_DISCONNECT_RECV_1));
  manager->CheckState();
  manager->CheckState();
  EXPECT_EQ(Calls(), "");
  EXPECT_EQ(State(), KvCore::E_NWS_DISCONNECT_RECV_1);
  EXPECT_EQ(policy().netCount(), 2);
}

TEST_F(NetworkManagerTest, TenFailedReconnectsEndInConnectFail) {
  Connected();
  server->Stop();  // closes the connection and the port
  ASSERT_TRUE(WaitState(KvCore::E_NWS_DISCONNECT_RECV_0));
  manager->CheckState();
  EXPECT_EQ(Calls(), "OnReconnecting");
  // Every failed attempt starts the next one silently.
  for (int attempt = 0; attempt < 20 && policy().last_net_state == KvCore::E_NWS_RECONNECTING; ++attempt) {
    ASSERT_TRUE(WaitState(KvCore::E_NWS_CONNECTED_FAILED));
    manager->CheckState();
  }
  EXPECT_EQ(Calls(), "OnConnectFail");
  EXPECT_EQ(policy().reconnect_count, 10);
  EXPECT_EQ(policy().netCount(), 11);  // the first connection and ten attempts
  EXPECT_EQ(State(), KvCore::E_NWS_UNAVAILABLE);
  manager->CheckState();
  manager->CheckState();
  EXPECT_EQ(policy().netCount(), 11);  // no eleventh attempt
  EXPECT_EQ(Calls(), "");
}

// One row: the state a script sets, whether reconnects are off, the script calls expected at the
// next check, and whether the connection is let go by it.
struct ScriptState {
  std::uint32_t value;
  bool dontReconnect;
  const char* calls;
  bool released;
  // GoogleTest finds this by argument lookup and uses it to print the parameter. A row with
  // reconnects off reads like "3/off", which tells the two rows for state 3 apart.
  friend void PrintTo(const ScriptState& s, std::ostream* os) { *os << s.value << (s.dontReconnect ? "/off" : ""); }
};

class NetworkManagerStateTest : public NetworkManagerTest, public ::testing::WithParamInterface<ScriptState> {};

TEST_P(NetworkManagerStateTest, AStateSetByScriptsIsAnsweredAtTheNextCheck) {
  const ScriptState& c = GetParam();
  Connected();
  policy().dontReconnect = c.dontReconnect;
  manager->SetNetState(c.value);
  manager->CheckState();
  EXPECT_EQ(Calls(), c.calls);
  EXPECT_EQ(State() == KvCore::E_NWS_UNAVAILABLE, c.released);
  EXPECT_EQ(manager->IsConnected(), !c.released);
  EXPECT_EQ(policy().netCount(), 1);  // never an automatic reconnect
}

// State 3 shows both sides of the flag: with reconnects allowed, scripts are told to wait and the
// connection is kept; with them off, it ends in OnConnectFail and a release. State 11 gets no
// answer, so the check passes over values it does not handle.
INSTANTIATE_TEST_SUITE_P(Values, NetworkManagerStateTest,
                         ::testing::Values(ScriptState{10, false, "OnDisconnected", true},
                                           ScriptState{8, false, "OnDisconnected", true},
                                           ScriptState{9, false, "OnDisconnected", true},
                                           ScriptState{3, false, "OnSocketDisconnectWait", false},
                                           ScriptState{3, true, "OnConnectFail", true},
                                           ScriptState{11, false, "", false}));

TEST_F(NetworkManagerTest, ApplyReConnectAsksScriptsWhileConnectedElseReconnects) {
  Connected();
  // While connected, the request goes straight to scripts as OnSocketException, without waiting
  // for a check, and the connection is left as it is.
  manager->ApplyReConnect();
  EXPECT_EQ(Calls(), "OnSocketException");
  manager->CheckState();
  EXPECT_EQ(State(), KvCore::E_NWS_CONNECTED);

  // The usual answer to a raised receive error: scripts ask for a reconnect.
  manager->SetNetState(KvCore::E_SOCKET_DISCONNECT_WATI);
  manager->CheckState();
  EXPECT_EQ(Calls(), "OnSocketDisconnectWait");
  // With the state no longer "connected", the same call only sets the receive-error state. The
  // reconnect itself happens in the next CheckState, the same path a real receive error takes.
  manager->ApplyReConnect();
  EXPECT_EQ(State(), KvCore::E_NWS_DISCONNECT_RECV_1);
  manager->CheckState();
  EXPECT_EQ(Calls(), "OnReconnecting");
  ASSERT_TRUE(WaitState(KvCore::E_NWS_CONNECTED));
  manager->CheckState();
  EXPECT_EQ(Calls(), "OnConnected");
}

// Without a connection the getters fall back to 0 and false, and reading or setting the state also
// logs an error. ApplyReConnect raises OnSocketException here just as it does while connected.
TEST_F(NetworkManagerTest, ScriptsWithoutAConnectionGetErrorsAndNothingElse) {
  EXPECT_EQ(manager->NetState(), 0u);
  EXPECT_TRUE(Logged(LogType::Error, "获取网络状态错误"));
  manager->SetNetState(10);
  EXPECT_TRUE(Logged(LogType::Error, "设置网络状态错误"));
  manager->ApplyReConnect();
  EXPECT_EQ(Calls(), "OnSocketException");
  EXPECT_FALSE(manager->IsConnected());
  EXPECT_EQ(manager->GetSendCount(), 0u);
}

TEST_F(NetworkManagerTest, TheCheckRunsOncePerSecondOfRealTimeWhateverTheTimeScale) {
  Connected();
  policy().last_check_time = engine::Time::realtimeSinceStartup();
  const double start = policy().last_check_time;
  engine->SetTimeScale(0);
  manager->SetNetState(KvCore::E_NWS_DISCONNECT_TIMEOUT);
  Frame(0.4);
  Frame(0.4);
  EXPECT_EQ(policy().last_check_time, start);
  EXPECT_EQ(Calls(), "");
  Frame(0.4);
  EXPECT_GT(policy().last_check_time, start);
  EXPECT_EQ(Calls(), "OnDisconnected");
}

// ---- address resolution ----

TEST(NetworkManagerAddress, IsIP4MatchesFourDottedGroupsOnly) {
  struct Case {
    const char* text;
    bool ip4;
  };
  for (const Case& c : {Case{"10.0.0.5", true}, Case{"999.1.1.1", true}, Case{"1.2.3", false},
                        Case{"1.2.3.4.5", false}, Case{"1234.1.1.1", false}, Case{"::1", false},
                        Case{"game.example", false}, Case{" 1.2.3.4", false}, Case{"", false}})
    EXPECT_EQ(AddressResolver::IsIP4(c.text), c.ip4) << c.text;
}

TEST(NetworkManagerAddress, PickAddressPrefersTheLastIPv4) {
  using List = std::vector<std::string>;
  EXPECT_EQ(AddressResolver::PickAddress(List{"::1", "127.0.0.1"}), 1);
  EXPECT_EQ(AddressResolver::PickAddress(List{"10.0.0.1", "10.0.0.2", "::2"}), 1);
  EXPECT_EQ(AddressResolver::PickAddress(List{"::1", "fe80::1"}), 0);
  EXPECT_EQ(AddressResolver::PickAddress(List{}), -1);
}

struct Resolution {
  const char* name;
  std::vector<std::string> addresses;
  const char* connectInfo;  // "ip AddressFamily" logged, or nullptr when resolution fails
  ENetworkState reached;
  friend void PrintTo(const Resolution& r, std::ostream* os) { *os << r.name; }
};

class NetworkManagerResolveTest : public NetworkManagerTest, public ::testing::WithParamInterface<Resolution> {};

TEST_P(NetworkManagerResolveTest, AHostNameConnectsToThePickedAddress) {
  const Resolution& c = GetParam();
  Answer(c.addresses);
  ASSERT_TRUE(manager->ConnectToServer("game.test", server->port()));
  // The answer, given at once, still comes at the next frame boundary.
  EXPECT_FALSE(LoggedContaining(LogType::Info, "DnsHost"));
  EXPECT_TRUE(policy().AwaitingAddress());
  Frame();
  for (const auto& address : c.addresses)
    EXPECT_TRUE(LoggedContaining(LogType::Info, "DnsHost ip:" + address + " AddressFamily:"));
  EXPECT_TRUE(LoggedContaining(LogType::Info, std::string("Connect Info ip:") + c.connectInfo));
  EXPECT_TRUE(WaitState(c.reached));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NetworkManagerResolveTest,
    ::testing::Values(
        Resolution{"IPv6ThenIPv4", {"::1", "127.0.0.1"}, "127.0.0.1 port:", KvCore::E_NWS_CONNECTED},
        Resolution{"TwoIPv4", {"127.0.0.2", "127.0.0.1"}, "127.0.0.1 port:", KvCore::E_NWS_CONNECTED},
        // The server listens on IPv4 only, so the IPv6 connect fails; the pick is what counts.
        Resolution{"IPv6Only", {"::1"}, "::1 port:", KvCore::E_NWS_CONNECTED_FAILED}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkManagerTest, AnAnswerInAnUnknownFormIsReportedAndStillTried) {
  Answer({"not-an-address"});
  ASSERT_TRUE(manager->ConnectToServer("game.test", server->port()));
  Frame();
  EXPECT_TRUE(Logged(LogType::Error,
                     "域名解析异异常,解析出的地址协议非(InterNetworkV6 or InterNetwork) ip:not-an-address addressFamily:-1"));
  EXPECT_TRUE(Logged(LogType::Info, "Connect Info ip:not-an-address port:" + std::to_string(server->port()) +
                                        " AddressFamily:-1"));
  EXPECT_EQ(State(), KvCore::E_NWS_UNAVAILABLE);  // the connection refuses the family
}

TEST_F(NetworkManagerTest, ResolutionFailuresLeaveAnUnstartedConnection) {
  struct Case {
    const char* name;
    std::function<void()> resolver;
    double wait;  // seconds of real time until the failure shows
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      {"error", [&] { Answer({}, std::make_error_code(std::errc::host_unreachable)); }, 0,
       {std::make_error_code(std::errc::host_unreachable).message(), "域名解析失败:game.test"}},
      {"empty", [&] { Answer({}); }, 0, {"域名解析失败:game.test"}},
      {"thrown",
       [&] {
         manager->resolver().SetNameResolver(
             [](const std::string&, AddressResolver::ResolveDone) { throw std::runtime_error("no resolver here"); });
       },
       0,
       {"no resolver here", "域名解析失败:game.test"}},
      {"silent",
       [&] {
         manager->resolver().timeoutSeconds = 0.05;
         manager->resolver().SetNameResolver([](const std::string&, AddressResolver::ResolveDone) {});
       },
       0.1,
       {"name resolution of game.test timed out after 0.05 s", "域名解析失败:game.test"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.resolver();
    const std::size_t errorMark = Messages(LogType::Error).size();
    EXPECT_TRUE(manager->ConnectToServer("game.test", server->port()));  // the lookup started
    EXPECT_TRUE(Since(LogType::Error, errorMark).empty());             // its answer comes later
    Frame(std::max(c.wait, 1.0 / 30));
    EXPECT_EQ(Since(LogType::Error, errorMark), c.errors);
    EXPECT_FALSE(policy().AwaitingAddress());
    EXPECT_EQ(State(), KvCore::E_NWS_UNAVAILABLE);
    manager->CheckState();
    EXPECT_EQ(Calls(), "");
  }
}

TEST_F(NetworkManagerTest, AReconnectWhoseResolutionFailsEndsTheSequence) {
  ConnectedByName();

  Answer({});
  server->CloseAll();
  ASSERT_TRUE(WaitState(KvCore::E_NWS_DISCONNECT_RECV_0));
  manager->CheckState();
  EXPECT_EQ(Calls(), "OnReconnecting");
  EXPECT_EQ(State(), KvCore::E_NWS_UNAVAILABLE);
  Frame();  // the empty answer comes
  EXPECT_TRUE(Logged(LogType::Error, "域名解析失败:game.test"));
  manager->CheckState();
  manager->CheckState();
  EXPECT_EQ(Calls(), "");
  EXPECT_EQ(policy().last_net_state, 0);
}

TEST_F(NetworkManagerTest, TheSystemResolverFindsLocalhost) {
  ASSERT_TRUE(manager->ConnectToServer("localhost", server->port()));
  const std::string info =
      "Connect Info ip:127.0.0.1 port:" + std::to_string(server->port()) + " AddressFamily:InterNetwork";
  EXPECT_TRUE(FramesUntil([&] { return Logged(LogType::Info, info); }));
  EXPECT_TRUE(WaitState(KvCore::E_NWS_CONNECTED));
}

// A name resolver as slow as the test wants: each lookup waits on a thread
// of its own (as a system resolver waits for its server) until Release(),
// then answers from that thread.
class SlowResolver {
 public:
  explicit SlowResolver(std::vector<std::string> answer) : answer_(std::move(answer)) {}
  ~SlowResolver() {
    Release();
    for (auto& t : threads_) t.join();
  }

  AddressResolver::NameResolver Seam() {
    return [this](const std::string& host, AddressResolver::ResolveDone done) {
      std::lock_guard lock(mutex_);
      hosts_.push_back(host);
      threads_.emplace_back([this, done = std::move(done)] {
        {
          std::unique_lock lock(mutex_);
          // Never longer than this, whatever the test does.
          released_.wait_for(lock, std::chrono::seconds(60), [&] { return release_; });
        }
        done({}, answer_);
      });
    };
  }
  void Release() {
    std::lock_guard lock(mutex_);
    release_ = true;
    released_.notify_all();
  }
  std::vector<std::string> Hosts() {
    std::lock_guard lock(mutex_);
    return hosts_;
  }

 private:
  const std::vector<std::string> answer_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  std::vector<std::string> hosts_;
  std::vector<std::thread> threads_;
};

// The game used to freeze while a reconnect resolved its host: the lookup
// waited on the main thread. Now every frame runs while the resolver takes
// its time, the once-per-second checks report nothing new meanwhile, and the
// reconnect starts when the answer comes.
TEST_F(NetworkManagerTest, AReconnectToASlowResolverNeverStallsAFrame) {
  ConnectedByName();
  SlowResolver slow({"::1", "127.0.0.1"});
  manager->resolver().SetNameResolver(slow.Seam());
  policy().last_check_time = engine::Time::realtimeSinceStartup();  // the checks run on their own from here

  server->CloseAll();
  std::string calls;
  ASSERT_TRUE(FramesUntil([&] {
    calls += Calls();
    return !slow.Hosts().empty();
  }));
  EXPECT_EQ(calls, "OnReconnecting");
  EXPECT_EQ(slow.Hosts(), std::vector<std::string>{"game.test"});
  ASSERT_TRUE(policy().AwaitingAddress());
  EXPECT_EQ(manager->currentNet()->id, 2);

  // Three seconds of frames while the lookup is out: each one returns (a
  // frame that waited for the answer would wait for ever: the answer comes
  // only after the loop), and three checks run in them.
  const std::int64_t firstFrame = engine->frameCount();
  const double start = engine::Time::realtimeSinceStartup();
  for (int i = 0; i < 90; ++i) {
    Frame();
    ASSERT_TRUE(policy().AwaitingAddress()) << "frame " << i;
  }
  EXPECT_EQ(engine->frameCount(), firstFrame + 90);
  EXPECT_GE(engine::Time::realtimeSinceStartup() - start, 2.99);
  EXPECT_GT(policy().last_check_time, start + 1.9);  // the checks did run
  EXPECT_EQ(Calls(), "");
  EXPECT_EQ(State(), KvCore::E_NWS_UNAVAILABLE);
  EXPECT_FALSE(LoggedContaining(LogType::Info, "Reconnect Info"));
  EXPECT_EQ(server->AcceptedConnections(), 1u);

  slow.Release();  // the answer comes, on the lookup's thread
  calls.clear();
  ASSERT_TRUE(FramesUntil([&] {
    calls += Calls();
    return !calls.empty();
  }));
  EXPECT_EQ(calls, "OnConnected");  // the attempt was already reported as reconnecting
  EXPECT_EQ(State(), KvCore::E_NWS_CONNECTED);
  EXPECT_TRUE(Logged(LogType::Info, "DnsHost ip:::1 AddressFamily:InterNetworkV6"));
  EXPECT_TRUE(Logged(LogType::Info, "Reconnect Info ip:127.0.0.1 port:" + std::to_string(server->port()) +
                                        " AddressFamily:InterNetwork"));
  EXPECT_TRUE(ServerAccepted(2));
  EXPECT_EQ(policy().reconnect_count, 0);
  EXPECT_EQ(policy().netCount(), 2);
}

// A lookup that outlasts the time-out (5 s of real time) fails with the
// Part's lines and leaves the new connection unstarted: the next check
// reports 0 without a script call and the sequence ends. The answer that
// comes after that is dropped.
TEST_F(NetworkManagerTest, AReconnectLookupPastItsTimeOutEndsTheSequence) {
  ConnectedByName();
  SlowResolver slow({"127.0.0.1"});
  manager->resolver().SetNameResolver(slow.Seam());
  server->CloseAll();
  ASSERT_TRUE(WaitState(KvCore::E_NWS_DISCONNECT_RECV_0));
  manager->CheckState();
  ASSERT_EQ(Calls(), "OnReconnecting");
  ASSERT_TRUE(policy().AwaitingAddress());

  const std::size_t errorMark = Messages(LogType::Error).size();
  Frames(49, 0.1);  // 4.9 s
  EXPECT_TRUE(policy().AwaitingAddress());
  EXPECT_TRUE(Since(LogType::Error, errorMark).empty());
  manager->CheckState();  // a check while the lookup is out reports nothing
  EXPECT_EQ(Calls(), "");
  Frames(2, 0.1);  // 5.1 s
  EXPECT_EQ(Since(LogType::Error, errorMark),
            (std::vector<std::string>{"name resolution of game.test timed out after 5 s", "域名解析失败:game.test"}));
  EXPECT_FALSE(policy().AwaitingAddress());
  EXPECT_EQ(State(), KvCore::E_NWS_UNAVAILABLE);
  manager->CheckState();
  manager->CheckState();
  EXPECT_EQ(Calls(), "");
  EXPECT_EQ(policy().last_net_state, 0);

  slow.Release();
  Frames(30);
  EXPECT_FALSE(LoggedContaining(LogType::Info, "Reconnect Info"));
  std::size_t lookups = 0;  // answers logged: only the first connect's
  for (const auto& line : Messages(LogType::Info)) lookups += line.starts_with("DnsHost");
  EXPECT_EQ(lookups, 1u);
  EXPECT_EQ(State(), KvCore::E_NWS_UNAVAILABLE);
  EXPECT_EQ(policy().netCount(), 2);
}

// A connect or disconnect while a lookup is out drops it: its answer never
// starts the connection that replaced the one it was for.
TEST_F(NetworkManagerTest, ALookupIsDroppedWithItsConnection) {
  SlowResolver slow({"127.0.0.1"});
  manager->resolver().SetNameResolver(slow.Seam());
  ASSERT_TRUE(manager->ConnectToServer("game.test", server->port()));
  ASSERT_TRUE(policy().AwaitingAddress());
  manager->Disconnect();
  EXPECT_FALSE(policy().AwaitingAddress());
  EXPECT_EQ(manager->resolver().PendingCount(), 0u);
  ASSERT_TRUE(manager->ConnectToServer("127.0.0.1", server->port()));
  slow.Release();
  ASSERT_TRUE(WaitState(KvCore::E_NWS_CONNECTED));
  Frames(10);
  EXPECT_FALSE(LoggedContaining(LogType::Info, "DnsHost"));
  EXPECT_EQ(policy().netCount(), 2);
  EXPECT_TRUE(ServerAccepted(1));
}

// The text has IPv4 form, so no lookup is made, as the missing DnsHost line shows. The connection
// itself rejects the value at once, with a single error.
TEST_F(NetworkManagerTest, ANumericAddressOutOfRangeFailsInTheConnection) {
  EXPECT_FALSE(manager->ConnectToServer("999.1.1.1", server->port()));
  EXPECT_TRUE(Logged(LogType::Info, "Connect Info ip:999.1.1.1 port:" + std::to_string(server->port()) +
                                        " AddressFamily:InterNetwork"));
  EXPECT_EQ(Messages(LogType::Error).size(), 1u);
  EXPECT_FALSE(LoggedContaining(LogType::Info, "DnsHost"));
}

// ---- messages to scripts ----

TEST_F(NetworkManagerTest, MessagesReachOnSocketOnePerFrameEvenAfterAFailingHandler) {
  Connected();
  manager->pump().SetHolding(true);
  std::vector<std::uint8_t> block;
  for (std::uint16_t id : {1, 666, 2}) {
    auto frame = ReferenceServer::MakeFrame(id, {});
    block.insert(block.end(), frame.begin(), frame.end());
  }
  server->SendRawToAll(block);
  KvCore::KvStreamBuffer& ring = manager->currentNet()->GetRecvBuffer();
  ASSERT_TRUE(FramesUntil([&] { return ring.ReadAvailable() == static_cast<int>(block.size()); }));
  manager->pump().SetHolding(false);
  manager->ProcessMsg();
  ASSERT_EQ(manager->PendingMessageCount(), 3u);

  Frame();
  EXPECT_EQ(Calls(), "OnSocket:1");
  Frame();
  EXPECT_EQ(Calls(), "OnSocket:666");
  EXPECT_TRUE(LoggedContaining(LogType::Error, "handler failed on purpose"));
  Frame();
  EXPECT_EQ(Calls(), "OnSocket:2");
  EXPECT_EQ(manager->PendingMessageCount(), 0u);
}

// One parser run takes at most 100 frames. The rest must still reach the
// scripts when the server sends nothing more (it waits for an answer).
TEST_F(NetworkManagerTest, FramesBeyondOneRunsBudgetReachOnSocketWithoutMoreBytes) {
  constexpr int kFrames = 120;
  Connected();
  // All but the last frame wait in the ring; the last one's receive then
  // runs the parser once over all of them, and the server falls silent.
  manager->pump().SetHolding(true);
  std::vector<std::uint8_t> held;
  for (int id = 1; id < kFrames; ++id) {
    auto frame = ReferenceServer::MakeFrame(static_cast<std::uint16_t>(id), {});
    held.insert(held.end(), frame.begin(), frame.end());
  }
  server->SendRawToAll(held);
  KvCore::KvStreamBuffer& ring = manager->currentNet()->GetRecvBuffer();
  ASSERT_TRUE(FramesUntil([&] { return ring.ReadAvailable() == static_cast<int>(held.size()); }));
  manager->pump().SetHolding(false);
  server->SendRawToAll(ReferenceServer::MakeFrame(kFrames, {}));

  std::vector<std::string> perFrame;  // the script calls of each frame that made any
  ASSERT_TRUE(FramesUntil([&] {
    if (std::string calls = Calls(); !calls.empty()) perFrame.push_back(calls);
    return perFrame.size() >= static_cast<std::size_t>(kFrames);
  }));
  for (int i = 0; i < kFrames; ++i) EXPECT_EQ(perFrame[static_cast<std::size_t>(i)], "OnSocket:" + std::to_string(i + 1));
  EXPECT_EQ(manager->PendingMessageCount(), 0u);
}

// The message keeps only its body, but scripts see the whole data array:
// 65,536 bytes, zeros after the body, readable, writable and replaceable.
TEST_F(NetworkManagerTest, ScriptsSeeTheWholeDataArrayOfAMessage) {
  // Replaces the recorder's handler. The body is the single byte 0x2A: the length is 65536,
  // ReadByte gives 42, ReadInt takes the zeros at 1 to 4, data[0] is 42 and data[65535] is 0. The
  // reader now stands at 5, so it returns the 7 just written there. After the array is swapped for
  // one byte, a new reader returns 9.
  ASSERT_TRUE(lua->DoString(R"(
    function networkmgr.OnSocket(id, buffer)
      local data = buffer.m_data
      local seen = {#data, buffer:ReadByte(), buffer:ReadInt(), data[0], data[65535]}
      data[5] = 7
      seen[#seen + 1] = buffer:ReadByte()  -- the reader reads the array the script holds
      buffer.m_data = Engine.ByteArray.FromString("\9")
      buffer:createReader()
      seen[#seen + 1] = buffer:ReadByte()
      calls[#calls + 1] = "OnSocket:" .. id .. ":" .. table.concat(seen, ",")
    end)",
                            "test"));
  Connected();
  server->SendRawToAll(ReferenceServer::MakeFrame(5, std::vector<std::uint8_t>{0x2A}));
  std::string calls;
  ASSERT_TRUE(FramesUntil([&] {
    calls += Calls();
    return !calls.empty();
  }));
  EXPECT_EQ(calls, "OnSocket:5:65536,42,0,42,0,7,9");
}

TEST_F(NetworkManagerTest, WithoutOnSocketMessagesAreDroppedOnePerFrame) {
  ASSERT_TRUE(lua->DoString("networkmgr.OnSocket = nil", "test"));
  Connected();
  auto first = ReferenceServer::MakeFrame(1, {}), second = ReferenceServer::MakeFrame(2, {});
  first.insert(first.end(), second.begin(), second.end());
  manager->pump().SetHolding(true);
  server->SendRawToAll(first);
  ASSERT_TRUE(FramesUntil([&] { return manager->currentNet()->GetRecvBuffer().ReadAvailable() == 12; }));
  manager->pump().SetHolding(false);
  manager->ProcessMsg();
  Frame();
  EXPECT_EQ(manager->PendingMessageCount(), 1u);
  Frame();
  EXPECT_EQ(manager->PendingMessageCount(), 0u);
  std::size_t missing = 0;
  for (const auto& line : Messages(LogType::Error)) missing += line == "Lua function networkmgr.OnSocket not exists";
  EXPECT_EQ(missing, 2u);
}

TEST_F(NetworkManagerTest, InitAndUnloadCallTheScriptTable) {
  manager->OnInit();
  manager->Unload();
  EXPECT_EQ(Calls(), "Start,Unload");
  EXPECT_EQ(manager->SetNetId(5), 0);
  EXPECT_EQ(manager->SetNetId(9), 5);
  NetworkManager::PrintDebug(std::vector<std::uint8_t>{0x00, 0x0A, 0xFF});
  EXPECT_TRUE(Logged(LogType::Info, "0x0,0xa,0xff,"));
}

// The statics scripts see hold nothing: they are names over the state of
// the client's registered manager, and another manager keeps its own.
TEST_F(NetworkManagerTest, TheScriptStaticsAreTheClientsManager) {
  NetworkManager* other = engine::GameObject::Create("OtherClient")->AddComponent<NetworkManager>();
  ASSERT_TRUE(lua->DoString(R"(
    local N = Holmfast.NetworkManager
    N.dontReconnect = true
    N.reconnect_count = 7
    N.last_net_state = 3
    N.last_send_ping = 2.5
    N.msgLogType = 0
    N.SetHolding(true)
    N.SetNetId(5)
    local previous = N.SetNetId(6)
    N.AddEvent(1, Holmfast.ByteBuffer.New())
    calls[#calls + 1] = table.concat({tostring(N.dontReconnect), N.reconnect_count, N.last_net_state,
                                      N.last_send_ping, N.msgLogType, previous}, "/")
  )",
                            "statics"));
  EXPECT_EQ(Calls(), "true/7/3/2.5/0/5");
  EXPECT_TRUE(policy().dontReconnect);
  EXPECT_EQ(policy().reconnect_count, 7);
  EXPECT_EQ(policy().last_net_state, 3);
  EXPECT_EQ(policy().last_send_ping, 2.5f);
  EXPECT_EQ(manager->logChannel().msgLogType, 0);
  EXPECT_TRUE(manager->pump().Holding());
  EXPECT_EQ(manager->netid(), 6);
  EXPECT_EQ(manager->EventCount(), 1u);

  EXPECT_FALSE(other->reconnect().dontReconnect);
  EXPECT_EQ(other->reconnect().reconnect_count, 0);
  EXPECT_EQ(other->logChannel().msgLogType, 2);
  EXPECT_FALSE(other->pump().Holding());
  EXPECT_EQ(other->netid(), 0);
  EXPECT_EQ(other->EventCount(), 0u);
}

// Two complete clients' network managers in one process: each has its own
// connections, numbers, reconnect flags, hold and queue.
TEST_F(NetworkManagerTest, TwoManagersInOneProcessKeepTheirOwnState) {
  NetworkManager* other = engine::GameObject::Create("OtherClient")->AddComponent<NetworkManager>();
  other->SetEnabled(false);  // its queue is looked at, not dispatched; its checks are run here
  Connected();
  ASSERT_TRUE(other->ConnectToServer("127.0.0.1", server->port()));
  ASSERT_TRUE(FramesUntil([&] { return other->currentNet()->State() == KvCore::E_NWS_CONNECTED; }));
  ASSERT_TRUE(ServerAccepted(2));
  EXPECT_EQ(manager->currentNet()->id, 1);
  EXPECT_EQ(other->currentNet()->id, 1);

  // One holds its parser; a frame to both reaches only the other's queue.
  manager->pump().SetHolding(true);
  server->SendRawToAll(ReferenceServer::MakeFrame(9, {}));
  ASSERT_TRUE(FramesUntil([&] { return other->PendingMessageCount() == 1; }));
  ASSERT_TRUE(FramesUntil([&] { return manager->currentNet()->GetRecvBuffer().ReadAvailable() == 6; }));
  EXPECT_EQ(manager->PendingMessageCount(), 0u);

  // A peer close: one has reconnects off and only reports, the other reconnects.
  policy().dontReconnect = true;
  server->CloseAll();
  ASSERT_TRUE(WaitState(KvCore::E_NWS_DISCONNECT_RECV_0));
  ASSERT_TRUE(FramesUntil([&] { return other->currentNet()->State() == KvCore::E_NWS_DISCONNECT_RECV_0; }));
  manager->CheckState();
  other->CheckState();
  EXPECT_EQ(policy().netCount(), 1);
  EXPECT_EQ(State(), KvCore::E_NWS_UNAVAILABLE);
  EXPECT_EQ(other->reconnect().netCount(), 2);
  EXPECT_EQ(other->reconnect().reconnect_count, 1);
  EXPECT_TRUE(other->reconnect().dontReconnect);  // set by its own first reconnect
  EXPECT_EQ(policy().reconnect_count, 0);
  ASSERT_TRUE(FramesUntil([&] { return other->currentNet()->State() == KvCore::E_NWS_CONNECTED; }));
}

// ---- message log channel ----

class UdpListener {
 public:
  UdpListener() : socket_(io_, asio::ip::udp::endpoint(asio::ip::address_v4::loopback(), 0)) {}
  std::uint16_t port() const { return socket_.local_endpoint().port(); }
  // The next datagram, or nothing within a few seconds.
  std::optional<std::vector<std::uint8_t>> Receive() {
    // Larger than any UDP payload can be, so a datagram is never cut short.
    std::vector<std::uint8_t> data(70000);
    std::optional<std::vector<std::uint8_t>> out;
    socket_.async_receive(asio::buffer(data), [&](const std::error_code& ec, std::size_t n) {
      if (!ec) out.emplace(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
    });
    // A context that has run out of work stays stopped, and without the restart a second Receive
    // would return at once. run_for ends as soon as the one receive completes; the five seconds
    // are only an upper limit.
    io_.restart();
    io_.run_for(std::chrono::seconds(5));
    return out;
  }

 private:
  // Declared before the socket, which is built on it and has to be destroyed first.
  asio::io_context io_;
  asio::ip::udp::socket socket_;
};

std::int32_t Int32At(const std::vector<std::uint8_t>& d, std::size_t at) {
  return engine::LoadLittle<std::int32_t>(d.data() + at);
}

TEST_F(NetworkManagerTest, TheLogChannelGoesToScriptsToUdpOrNowhere) {
  UdpListener listener;
  manager->logChannel().msgLogType = 2;
  manager->SendUDPMessage("hello", listener.port(), 5);
  EXPECT_EQ(Calls(), "logMsg:5:hello");
  EXPECT_FALSE(manager->HasUdpSocket());

  manager->logChannel().msgLogType = 1;
  manager->SendUDPMessage("登录 ok", listener.port(), -3);
  EXPECT_TRUE(manager->HasUdpSocket());
  auto datagram = listener.Receive();
  ASSERT_TRUE(datagram.has_value());
  EXPECT_EQ(Int32At(*datagram, 0), -3);
  const std::int32_t n = Int32At(*datagram, 4);
  ASSERT_EQ(datagram->size(), 8u + static_cast<std::size_t>(n));
  EXPECT_EQ(Holmfast::Util::DecompressBase64ToString(std::string(datagram->begin() + 8, datagram->end())), "登录 ok");

  manager->logChannel().msgLogType = 0;
  manager->SendUDPMessage("ignored", listener.port(), 1);
  EXPECT_FALSE(manager->HasUdpSocket());
  manager->logChannel().msgLogType = 7;
  manager->SendUDPMessage("ignored", listener.port(), 1);
  EXPECT_FALSE(manager->HasUdpSocket());
  EXPECT_EQ(Calls(), "");
}

TEST_F(NetworkManagerTest, AnOverlongLogDatagramIsRefused) {
  UdpListener listener;
  manager->logChannel().msgLogType = 1;
  // Random text barely compresses: its Base64 form is far above 64 KiB.
  std::mt19937 random(3);
  std::string text(100000, ' ');
  for (auto& ch : text) ch = static_cast<char>(' ' + random() % 95);
  manager->SendUDPMessage(text, listener.port(), 42);
  bool logged = false;
  for (const auto& line : Messages(LogType::Error))
    logged |= line.starts_with("消息管理器处理消息超长 pid:42  length:") && std::stoul(line.substr(line.rfind(':') + 1)) > 65536;
  EXPECT_TRUE(logged);
  manager->SendUDPMessage("short", listener.port(), 43);
  auto datagram = listener.Receive();
  ASSERT_TRUE(datagram.has_value());
  EXPECT_EQ(Int32At(*datagram, 0), 43);  // the long one never went out
}

TEST_F(NetworkManagerTest, DestroyingTheManagerReleasesEverything) {
  Connected();
  manager->logChannel().msgLogType = 1;
  UdpListener listener;
  manager->SendUDPMessage("x", listener.port(), 1);
  auto net = manager->currentNet();
  engine->DestroyImmediate(manager);
  EXPECT_TRUE(Logged(LogType::Debug, "~NetworkManager was destroy"));
  EXPECT_EQ(net->State(), KvCore::E_NWS_UNAVAILABLE);
  EXPECT_TRUE(FramesUntil([&] { return server->OpenConnections() == 0; }));
}

TEST(NetworkManagerUtil, CompressStringToBase64) {
  // Empty text stays empty instead of becoming an encoded empty stream.
  EXPECT_EQ(Holmfast::Util::CompressStringToBase64(""), "");
  const std::string text = "networkmgr.OnSocket 1234 ";
  const std::string encoded = Holmfast::Util::CompressStringToBase64(text);
  ASSERT_FALSE(encoded.empty());
  // Base64 writes four characters for every three bytes and pads the last group, so the length is
  // a multiple of 4. The set below is the standard alphabet with + and /, not the URL variant.
  EXPECT_EQ(encoded.size() % 4, 0u);
  EXPECT_EQ(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
  EXPECT_EQ(Holmfast::Util::DecompressBase64ToString(encoded), text);
}

}  // namespace
