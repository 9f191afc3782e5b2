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

#include <random>
#include <string>
#include <vector>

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
using Holmfast::NetworkManager;
using Holmfast::ReferenceServer;
using KvCore::ENetworkState;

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

std::uint16_t ClosedPort() {
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0));
  return acceptor.local_endpoint().port();
}

class NetworkManagerTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    NetworkManager::dontReconnect = false;
    NetworkManager::msgLogType = 2;
    NetworkManager::reconnect_count = 0;
    NetworkManager::last_net_state = 0;
    NetworkManager::net_count = 0;
    NetworkManager::netid = NetworkManager::last_netid = 0;
    NetworkManager::resolveTimeoutSeconds = 5.0;
    NetworkManager::nameResolver = &NetworkManager::SystemResolve;

    engine::GameObject::Create("GameManager");
    Holmfast::RegisterHostClasses();
    auto& facade = Holmfast::AppFacade::Instance();
    lua = facade.AddManager<Holmfast::LuaManager>(Holmfast::ManagerName::Lua);
    ASSERT_NE(lua, nullptr);
    ASSERT_TRUE(lua->DoString(kRecorder, "recorder"));
    manager = facade.AddManager<NetworkManager>(Holmfast::ManagerName::Network);
    ASSERT_NE(manager, nullptr);
    NetworkManager::last_check_time = 1e12;  // parked; see the file comment

    server = std::make_unique<ReferenceServer>();
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
  }

  void TearDown() override { NetworkManager::nameResolver = &NetworkManager::SystemResolve; }

  // Every script call since the last look, in order, comma-separated.
  std::string Calls() {
    auto results = lua->getFunction("TakeCalls")->Call({});
    return results.empty() ? "<none>" : results[0].AsString();
  }

  // Lines of one level logged after `mark`, a count taken earlier with
  // Messages (the record is shared with the I/O threads; never clear it).
  std::vector<std::string> Since(engine::LogType type, std::size_t mark) const {
    auto all = Messages(type);
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end()};
  }

  ENetworkState State() { return manager->currentNet() ? manager->currentNet()->State() : KvCore::E_NWS_MAX; }
  bool WaitState(ENetworkState state) { return FramesUntil([&] { return State() == state; }); }

  // The server has taken in its n-th connection (its accept can run after
  // the client already sees the connect complete).
  bool ServerAccepted(std::size_t accepted) {
    return FramesUntil([&] { return server->AcceptedConnections() == accepted; });
  }

  void Connected() {
    ASSERT_TRUE(manager->ConnectToServer("127.0.0.1", server->port()));
    ASSERT_TRUE(WaitState(KvCore::E_NWS_CONNECTED));
    ASSERT_TRUE(ServerAccepted(1));
    manager->CheckState();
    ASSERT_EQ(Calls(), "OnConnected");
  }

  // A resolver with a fixed answer, instead of the system's.
  static void Answer(std::vector<std::string> addresses, std::error_code ec = {}) {
    NetworkManager::nameResolver = [addresses, ec](const std::string&, NetworkManager::ResolveDone done) {
      done(ec, addresses);
    };
  }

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
  manager->CheckState();
  EXPECT_EQ(Calls(), "");
  EXPECT_TRUE(manager->IsConnected());
  EXPECT_EQ(manager->NetState(), 4u);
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
  EXPECT_EQ(NetworkManager::last_net_state, KvCore::E_NWS_CONNECTING);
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
  EXPECT_EQ(NetworkManager::last_net_state, 0);
  EXPECT_EQ(NetworkManager::net_count, 1);
}

TEST_F(NetworkManagerTest, APeerCloseReconnectsOnceThenOnlyReports) {
  Connected();
  server->CloseAll();
  ASSERT_TRUE(WaitState(KvCore::E_NWS_DISCONNECT_RECV_0));
  manager->CheckState();
  EXPECT_EQ(Calls(), "OnReconnecting");
  EXPECT_TRUE(NetworkManager::dontReconnect);
  EXPECT_EQ(NetworkManager::reconnect_count, 1);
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
  EXPECT_EQ(NetworkManager::reconnect_count, 0);

  // The flag stays: the second close is reported and released, no reconnect.
  server->CloseAll();
  ASSERT_TRUE(WaitState(KvCore::E_NWS_DISCONNECT_RECV_0));
  manager->CheckState();
  EXPECT_EQ(Calls(), "OnDisconnected");
  EXPECT_EQ(State(), KvCore::E_NWS_UNAVAILABLE);
  manager->CheckState();
  EXPECT_EQ(Calls(), "");
  EXPECT_EQ(NetworkManager::net_count, 2);
}

TEST_F(NetworkManagerTest, AReceiveErrorReconnectsUnlessReconnectsAreOff) {
  Connected();
  server->CloseAll(/*reset=*/true);
  ASSERT_TRUE(WaitState(KvCore::E_NWS_DISCONNECT_RECV_1));
  manager->CheckState();
  EXPECT_EQ(Calls(), "OnReconnecting");
  EXPECT_FALSE(NetworkManager::dontReconnect);
  ASSERT_TRUE(WaitState(KvCore::E_NWS_CONNECTED));
  ASSERT_TRUE(ServerAccepted(2));
  manager->CheckState();
  EXPECT_EQ(Calls(), "OnConnected");

  // With reconnects off, state 7 is left alone: no report, no release.
  NetworkManager::dontReconnect = true;
  server->CloseAll(/*reset=*/true);
  ASSERT_TRUE(WaitState(KvCore::E_NWS_DISCONNECT_RECV_1));
  manager->CheckState();
  manager->CheckState();
  EXPECT_EQ(Calls(), "");
  EXPECT_EQ(State(), KvCore::E_NWS_DISCONNECT_RECV_1);
  EXPECT_EQ(NetworkManager::net_count, 2);
}

TEST_F(NetworkManagerTest, TenFailedReconnectsEndInConnectFail) {
  Connected();
  server->Stop();  // closes the connection and the port
  ASSERT_TRUE(WaitState(KvCore::E_NWS_DISCONNECT_RECV_0));
  manager->CheckState();
  EXPECT_EQ(Calls(), "OnReconnecting");
  // Every failed attempt starts the next one silently.
  for (int attempt = 0; attempt < 20 && NetworkManager::last_net_state == KvCore::E_NWS_RECONNECTING; ++attempt) {
    ASSERT_TRUE(WaitState(KvCore::E_NWS_CONNECTED_FAILED));
    manager->CheckState();
  }
  EXPECT_EQ(Calls(), "OnConnectFail");
  EXPECT_EQ(NetworkManager::reconnect_count, 10);
  EXPECT_EQ(NetworkManager::net_count, 11);  // the first connection and ten attempts
  EXPECT_EQ(State(), KvCore::E_NWS_UNAVAILABLE);
  manager->CheckState();
  manager->CheckState();
  EXPECT_EQ(NetworkManager::net_count, 11);  // no eleventh attempt
  EXPECT_EQ(Calls(), "");
}

struct ScriptState {
  std::uint32_t value;
  bool dontReconnect;
  const char* calls;
  bool released;
  friend void PrintTo(const ScriptState& s, std::ostream* os) { *os << s.value << (s.dontReconnect ? "/off" : ""); }
};

class NetworkManagerStateTest : public NetworkManagerTest, public ::testing::WithParamInterface<ScriptState> {};

TEST_P(NetworkManagerStateTest, AStateSetByScriptsIsAnsweredAtTheNextCheck) {
  const ScriptState& c = GetParam();
  Connected();
  NetworkManager::dontReconnect = c.dontReconnect;
  manager->SetNetState(c.value);
  manager->CheckState();
  EXPECT_EQ(Calls(), c.calls);
  EXPECT_EQ(State() == KvCore::E_NWS_UNAVAILABLE, c.released);
  EXPECT_EQ(manager->IsConnected(), !c.released);
  EXPECT_EQ(NetworkManager::net_count, 1);  // never an automatic reconnect
}

INSTANTIATE_TEST_SUITE_P(Values, NetworkManagerStateTest,
                         ::testing::Values(ScriptState{10, false, "OnDisconnected", true},
                                           ScriptState{8, false, "OnDisconnected", true},
                                           ScriptState{9, false, "OnDisconnected", true},
                                           ScriptState{3, false, "OnSocketDisconnectWait", false},
                                           ScriptState{3, true, "OnConnectFail", true},
                                           ScriptState{11, false, "", false}));

TEST_F(NetworkManagerTest, ApplyReConnectAsksScriptsWhileConnectedElseReconnects) {
  Connected();
  manager->ApplyReConnect();
  EXPECT_EQ(Calls(), "OnSocketException");
  manager->CheckState();
  EXPECT_EQ(State(), KvCore::E_NWS_CONNECTED);

  // The usual answer to a raised receive error: scripts ask for a reconnect.
  manager->SetNetState(KvCore::E_SOCKET_DISCONNECT_WATI);
  manager->CheckState();
  EXPECT_EQ(Calls(), "OnSocketDisconnectWait");
  manager->ApplyReConnect();
  EXPECT_EQ(State(), KvCore::E_NWS_DISCONNECT_RECV_1);
  manager->CheckState();
  EXPECT_EQ(Calls(), "OnReconnecting");
  ASSERT_TRUE(WaitState(KvCore::E_NWS_CONNECTED));
  manager->CheckState();
  EXPECT_EQ(Calls(), "OnConnected");
}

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
  NetworkManager::last_check_time = engine::Time::realtimeSinceStartup();
  const double start = NetworkManager::last_check_time;
  engine->SetTimeScale(0);
  manager->SetNetState(KvCore::E_NWS_DISCONNECT_TIMEOUT);
  Frame(0.4);
  Frame(0.4);
  EXPECT_EQ(NetworkManager::last_check_time, start);
  EXPECT_EQ(Calls(), "");
  Frame(0.4);
  EXPECT_GT(NetworkManager::last_check_time, start);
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
    EXPECT_EQ(NetworkManager::IsIP4(c.text), c.ip4) << c.text;
}

TEST(NetworkManagerAddress, PickAddressPrefersTheLastIPv4) {
  using List = std::vector<std::string>;
  EXPECT_EQ(NetworkManager::PickAddress(List{"::1", "127.0.0.1"}), 1);
  EXPECT_EQ(NetworkManager::PickAddress(List{"10.0.0.1", "10.0.0.2", "::2"}), 1);
  EXPECT_EQ(NetworkManager::PickAddress(List{"::1", "fe80::1"}), 0);
  EXPECT_EQ(NetworkManager::PickAddress(List{}), -1);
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
  EXPECT_FALSE(manager->ConnectToServer("game.test", server->port()));
  EXPECT_TRUE(Logged(LogType::Error,
                     "域名解析异异常,解析出的地址协议非(InterNetworkV6 or InterNetwork) ip:not-an-address addressFamily:-1"));
  EXPECT_TRUE(Logged(LogType::Info, "Connect Info ip:not-an-address port:" + std::to_string(server->port()) +
                                        " AddressFamily:-1"));
}

TEST_F(NetworkManagerTest, ResolutionFailuresLeaveAnUnstartedConnection) {
  struct Case {
    const char* name;
    std::function<void()> resolver;
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      {"error", [] { Answer({}, std::make_error_code(std::errc::host_unreachable)); },
       {std::make_error_code(std::errc::host_unreachable).message(), "域名解析失败:game.test"}},
      {"empty", [] { Answer({}); }, {"域名解析失败:game.test"}},
      {"silent",
       [] {
         NetworkManager::resolveTimeoutSeconds = 0.05;
         NetworkManager::nameResolver = [](const std::string&, NetworkManager::ResolveDone) {};
       },
       {"name resolution of game.test timed out after 0.05 s", "域名解析失败:game.test"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.resolver();
    const std::size_t errorMark = Messages(LogType::Error).size();
    EXPECT_FALSE(manager->ConnectToServer("game.test", server->port()));
    EXPECT_EQ(Since(LogType::Error, errorMark), c.errors);
    EXPECT_EQ(State(), KvCore::E_NWS_UNAVAILABLE);
    manager->CheckState();
    EXPECT_EQ(Calls(), "");
  }
}

TEST_F(NetworkManagerTest, AReconnectWhoseResolutionFailsEndsTheSequence) {
  Answer({"127.0.0.1"});
  ASSERT_TRUE(manager->ConnectToServer("game.test", server->port()));
  ASSERT_TRUE(WaitState(KvCore::E_NWS_CONNECTED));
  ASSERT_TRUE(ServerAccepted(1));
  manager->CheckState();
  EXPECT_EQ(Calls(), "OnConnected");

  Answer({});
  server->CloseAll();
  ASSERT_TRUE(WaitState(KvCore::E_NWS_DISCONNECT_RECV_0));
  manager->CheckState();
  EXPECT_EQ(Calls(), "OnReconnecting");
  EXPECT_EQ(State(), KvCore::E_NWS_UNAVAILABLE);
  manager->CheckState();
  manager->CheckState();
  EXPECT_EQ(Calls(), "");
  EXPECT_EQ(NetworkManager::last_net_state, 0);
}

TEST_F(NetworkManagerTest, TheSystemResolverFindsLocalhost) {
  ASSERT_TRUE(manager->ConnectToServer("localhost", server->port()));
  EXPECT_TRUE(Logged(LogType::Info, "Connect Info ip:127.0.0.1 port:" + std::to_string(server->port()) +
                                        " AddressFamily:InterNetwork"));
  EXPECT_TRUE(WaitState(KvCore::E_NWS_CONNECTED));
}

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
  NetworkManager::SetHolding(true);
  std::vector<std::uint8_t> block;
  for (std::uint16_t id : {1, 666, 2}) {
    auto frame = ReferenceServer::MakeFrame(id, {});
    block.insert(block.end(), frame.begin(), frame.end());
  }
  server->SendRawToAll(block);
  KvCore::KvStreamBuffer& ring = manager->currentNet()->GetRecvBuffer();
  ASSERT_TRUE(FramesUntil([&] { return ring.ReadAvailable() == static_cast<int>(block.size()); }));
  NetworkManager::SetHolding(false);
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
  NetworkManager::SetHolding(true);
  std::vector<std::uint8_t> held;
  for (int id = 1; id < kFrames; ++id) {
    auto frame = ReferenceServer::MakeFrame(static_cast<std::uint16_t>(id), {});
    held.insert(held.end(), frame.begin(), frame.end());
  }
  server->SendRawToAll(held);
  KvCore::KvStreamBuffer& ring = manager->currentNet()->GetRecvBuffer();
  ASSERT_TRUE(FramesUntil([&] { return ring.ReadAvailable() == static_cast<int>(held.size()); }));
  NetworkManager::SetHolding(false);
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
  NetworkManager::SetHolding(true);
  server->SendRawToAll(first);
  ASSERT_TRUE(FramesUntil([&] { return manager->currentNet()->GetRecvBuffer().ReadAvailable() == 12; }));
  NetworkManager::SetHolding(false);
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
  EXPECT_EQ(NetworkManager::SetNetId(5), 0);
  EXPECT_EQ(NetworkManager::SetNetId(9), 5);
  NetworkManager::PrintDebug(std::vector<std::uint8_t>{0x00, 0x0A, 0xFF});
  EXPECT_TRUE(Logged(LogType::Info, "0x0,0xa,0xff,"));
}

// ---- message log channel ----

class UdpListener {
 public:
  UdpListener() : socket_(io_, asio::ip::udp::endpoint(asio::ip::address_v4::loopback(), 0)) {}
  std::uint16_t port() const { return socket_.local_endpoint().port(); }
  // The next datagram, or nothing within a few seconds.
  std::optional<std::vector<std::uint8_t>> Receive() {
    std::vector<std::uint8_t> data(70000);
    std::optional<std::vector<std::uint8_t>> out;
    socket_.async_receive(asio::buffer(data), [&](const std::error_code& ec, std::size_t n) {
      if (!ec) out.emplace(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
    });
    io_.restart();
    io_.run_for(std::chrono::seconds(5));
    return out;
  }

 private:
  asio::io_context io_;
  asio::ip::udp::socket socket_;
};

std::int32_t Int32At(const std::vector<std::uint8_t>& d, std::size_t at) {
  return static_cast<std::int32_t>(d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24));
}

TEST_F(NetworkManagerTest, TheLogChannelGoesToScriptsToUdpOrNowhere) {
  UdpListener listener;
  NetworkManager::msgLogType = 2;
  manager->SendUDPMessage("hello", listener.port(), 5);
  EXPECT_EQ(Calls(), "logMsg:5:hello");
  EXPECT_FALSE(manager->HasUdpSocket());

  NetworkManager::msgLogType = 1;
  manager->SendUDPMessage("登录 ok", listener.port(), -3);
  EXPECT_TRUE(manager->HasUdpSocket());
  auto datagram = listener.Receive();
  ASSERT_TRUE(datagram.has_value());
  EXPECT_EQ(Int32At(*datagram, 0), -3);
  const std::int32_t n = Int32At(*datagram, 4);
  ASSERT_EQ(datagram->size(), 8u + static_cast<std::size_t>(n));
  EXPECT_EQ(Holmfast::Util::DecompressBase64ToString(std::string(datagram->begin() + 8, datagram->end())), "登录 ok");

  NetworkManager::msgLogType = 0;
  manager->SendUDPMessage("ignored", listener.port(), 1);
  EXPECT_FALSE(manager->HasUdpSocket());
  NetworkManager::msgLogType = 7;
  manager->SendUDPMessage("ignored", listener.port(), 1);
  EXPECT_FALSE(manager->HasUdpSocket());
  EXPECT_EQ(Calls(), "");
}

TEST_F(NetworkManagerTest, AnOverlongLogDatagramIsRefused) {
  UdpListener listener;
  NetworkManager::msgLogType = 1;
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
  NetworkManager::msgLogType = 1;
  UdpListener listener;
  manager->SendUDPMessage("x", listener.port(), 1);
  auto net = manager->currentNet();
  engine->DestroyImmediate(manager);
  EXPECT_TRUE(Logged(LogType::Info, "~NetworkManager was destroy"));
  EXPECT_EQ(net->State(), KvCore::E_NWS_UNAVAILABLE);
  EXPECT_TRUE(FramesUntil([&] { return server->OpenConnections() == 0; }));
}

TEST(NetworkManagerUtil, CompressStringToBase64) {
  EXPECT_EQ(Holmfast::Util::CompressStringToBase64(""), "");
  const std::string text = "networkmgr.OnSocket 1234 ";
  const std::string encoded = Holmfast::Util::CompressStringToBase64(text);
  ASSERT_FALSE(encoded.empty());
  EXPECT_EQ(encoded.size() % 4, 0u);
  EXPECT_EQ(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
  EXPECT_EQ(Holmfast::Util::DecompressBase64ToString(encoded), text);
}

}  // namespace
