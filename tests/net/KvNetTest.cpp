// One connection against the reference server on loopback, without a
// manager: received bytes stay in the receive ring, so the tests see the ring
// and the state exactly as the completions leave them.
#include "net/KvNet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/Chlxor.h"
#include "support/EngineFixture.h"
#include "tools/server/ReferenceServer.h"

namespace {

using engine::LogType;
using Holmfast::ReferenceServer;
using KvCore::ENetworkState;
using KvCore::KvNet;

using Bytes = std::vector<std::uint8_t>;

Bytes Sequence(std::size_t count, std::size_t start = 0) {
  Bytes out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>((start + i) * 7 + (start + i) / 251);
  return out;
}

// A port nothing listens on: bound once, then released.
std::uint16_t ClosedPort() {
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0));
  return acceptor.local_endpoint().port();
}

// A listener whose accept queue is full: connects to it stay in progress.
class Blackhole {
 public:
  Blackhole() : acceptor_(io_) {
    acceptor_.open(asio::ip::tcp::v4());
    acceptor_.bind({asio::ip::address_v4::loopback(), 0});
    acceptor_.listen(0);
    filler_.connect(acceptor_.local_endpoint());
  }
  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

 private:
  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  asio::ip::tcp::socket filler_{io_};
};

class KvNetTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    Holmfast::Chlxor::Init();
    StartServer({});
  }

  void StartServer(ReferenceServer::Options options) {
    server = std::make_unique<ReferenceServer>(options);
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
  }

  bool WaitState(ENetworkState state) {
    return FramesUntil([&] { return net->State() == state; });
  }

  void Connected() {
    ASSERT_TRUE(net->Connect("127.0.0.1", server->port(), KvCore::kAddressFamilyIPv4));
    ASSERT_TRUE(WaitState(KvCore::E_NWS_CONNECTED));
    ASSERT_TRUE(FramesUntil([&] { return server->OpenConnections() == 1; }));
  }

  // Connected to a server that keeps the raw bytes it receives and answers
  // nothing, so what arrives is exactly what was sent.
  void ConnectedToASilentRecorder() {
    server->Stop();
    ReferenceServer::Options options;
    options.keepRaw = true;
    StartServer(options);
    server->SetHandler([](int, const ReferenceServer::Message&) { return std::vector<ReferenceServer::Message>{}; });
    Connected();
  }

  // Every completion has run and let go of the connection.
  bool Quiet() {
    return FramesUntil([&] { return net.use_count() == 1; });
  }

  // Nothing of the connection may log once the fixture's log record goes.
  void TearDown() override {
    net->ReleaseSocket();
    Quiet();
  }

  // Lines of one level logged after `mark`, a count taken earlier with
  // Messages (the record is shared with the I/O threads; never clear it).
  std::vector<std::string> Since(engine::LogType type, std::size_t mark) const {
    auto all = Messages(type);
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end()};
  }

  std::unique_ptr<ReferenceServer> server;
  std::shared_ptr<KvNet> net = std::make_shared<KvNet>(1, nullptr);
};

TEST_F(KvNetTest, ConnectsAndReleaseClosesTheSocket) {
  ASSERT_TRUE(net->Connect("127.0.0.1", server->port(), KvCore::kAddressFamilyIPv4));
  EXPECT_TRUE(net->State() == KvCore::E_NWS_CONNECTING || net->State() == KvCore::E_NWS_CONNECTED);
  ASSERT_TRUE(WaitState(KvCore::E_NWS_CONNECTED));
  EXPECT_TRUE(Logged(LogType::Info, "****ConnectCallback success "));
  EXPECT_TRUE(net->IsConnected());
  EXPECT_FALSE(net->UnnormalState());

  const std::size_t infoMark = Messages(LogType::Info).size();
  net->ReleaseSocket();
  EXPECT_EQ(Since(LogType::Info, infoMark), (std::vector<std::string>{"ReleaseSocket"}));
  EXPECT_TRUE(Logged(LogType::Debug, "**** close socket"));
  EXPECT_EQ(net->State(), KvCore::E_NWS_UNAVAILABLE);
  EXPECT_FALSE(net->IsConnected());
  EXPECT_EQ(net->GetRecvBuffer().ReadAvailable(), 0);
  EXPECT_EQ(net->GetSendBuffer().ReadAvailable(), 0);
  EXPECT_TRUE(FramesUntil([&] { return server->OpenConnections() == 0; }));

  // The cancelled receive completes later and changes nothing.
  ASSERT_TRUE(Quiet());
  EXPECT_EQ(net->State(), KvCore::E_NWS_UNAVAILABLE);
  EXPECT_EQ(Since(LogType::Info, infoMark).size(), 1u);
  EXPECT_TRUE(Messages(LogType::Error).empty());
}

// Whoever sees the connect's outcome in the state (the manager's check, the
// test above) must find its log line already written: the completion logs
// first and publishes the state after. A listener on the I/O thread reads
// the state at the moment the line is logged; it is still the one Connect
// set. (Published first, the line came after the state, and a test that
// waited for the state then read the log failed 23 of 30 runs under qemu.)
TEST_F(KvNetTest, TheConnectOutcomeIsLoggedBeforeItsStateIsPublished) {
  struct Case {
    const char* name;
    std::function<std::uint16_t()> port;
    const char* line;
    ENetworkState outcome;
  };
  const std::vector<Case> cases = {
      {"success", [&] { return server->port(); }, "****ConnectCallback success ", KvCore::E_NWS_CONNECTED},
      {"failure", [] { return ClosedPort(); }, "****ConnectCallback failed ", KvCore::E_NWS_CONNECTED_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto attempt = std::make_shared<KvNet>(2, nullptr);
    std::atomic<int> stateAtLine{-1};
    const std::string line = c.line;
    const int listener = engine::Log::AddListener([&, raw = attempt.get()](LogType, std::string_view message) {
      if (message == line) stateAtLine = raw->State();
    });
    ASSERT_TRUE(attempt->Connect("127.0.0.1", c.port(), KvCore::kAddressFamilyIPv4));
    ASSERT_TRUE(FramesUntil([&] { return attempt->State() == c.outcome; }));
    EXPECT_TRUE(Logged(LogType::Info, c.line));
    engine::Log::RemoveListener(listener);
    EXPECT_EQ(stateAtLine.load(), KvCore::E_NWS_CONNECTING);
    attempt->ReleaseSocket();
    ASSERT_TRUE(FramesUntil([&] { return attempt.use_count() == 1; }));
  }
}

TEST_F(KvNetTest, ConnectToAClosedPortFails) {
  ASSERT_TRUE(net->Connect("127.0.0.1", ClosedPort(), KvCore::kAddressFamilyIPv4));
  ASSERT_TRUE(WaitState(KvCore::E_NWS_CONNECTED_FAILED));
  EXPECT_TRUE(Logged(LogType::Info, "****ConnectCallback failed "));
  EXPECT_EQ(Messages(LogType::Error).size(), 1u);
  EXPECT_TRUE(net->UnnormalState());
  // Used for one attempt only: its socket stays until released.
  EXPECT_FALSE(net->Connect("127.0.0.1", server->port(), KvCore::kAddressFamilyIPv4));
  net->ReleaseSocket();
  EXPECT_EQ(net->State(), KvCore::E_NWS_UNAVAILABLE);
  EXPECT_FALSE(Logged(LogType::Debug, "**** close socket"));
}

TEST_F(KvNetTest, ASecondConnectOnOneObjectStartsNothing) {
  Connected();
  EXPECT_FALSE(net->Connect("127.0.0.1", server->port(), KvCore::kAddressFamilyIPv4));
  EXPECT_FALSE(net->Reconnect("127.0.0.1", server->port(), KvCore::kAddressFamilyIPv4));
  EXPECT_EQ(net->State(), KvCore::E_NWS_CONNECTED);
  Frames(5);
  EXPECT_EQ(server->AcceptedConnections(), 1u);
}

TEST_F(KvNetTest, ReconnectStartsInTheReconnectingState) {
  ASSERT_TRUE(net->Reconnect("127.0.0.1", server->port(), KvCore::kAddressFamilyIPv4));
  EXPECT_TRUE(net->State() == KvCore::E_NWS_RECONNECTING || net->State() == KvCore::E_NWS_CONNECTED);
  EXPECT_TRUE(WaitState(KvCore::E_NWS_CONNECTED));
}

TEST_F(KvNetTest, AnInvalidAddressIsRefusedWithoutALookup) {
  struct Case {
    const char* address;
    int family;
  };
  for (const Case& c : {Case{"999.1.1.1", KvCore::kAddressFamilyIPv4}, Case{"127.0.0.1", 7}}) {
    SCOPED_TRACE(c.address);
    auto fresh = std::make_shared<KvNet>(2, nullptr);
    const std::size_t errorMark = Messages(LogType::Error).size();
    EXPECT_FALSE(fresh->Connect(c.address, server->port(), c.family));
    EXPECT_EQ(fresh->State(), KvCore::E_NWS_UNAVAILABLE);
    EXPECT_EQ(Since(LogType::Error, errorMark).size(), 1u);
  }
}

TEST_F(KvNetTest, SendNeedsAConnectedSocket) {
  const Bytes data = Sequence(8);
  EXPECT_FALSE(net->Send(data, 0, 8));  // no socket at all
  ASSERT_TRUE(net->Connect("127.0.0.1", ClosedPort(), KvCore::kAddressFamilyIPv4));
  ASSERT_TRUE(WaitState(KvCore::E_NWS_CONNECTED_FAILED));
  EXPECT_FALSE(net->Send(data, 0, 8));  // a socket whose connect failed
  EXPECT_EQ(net->State(), KvCore::E_NWS_CONNECTED_FAILED);
  EXPECT_EQ(net->GetSendCount(), 0u);
}

TEST_F(KvNetTest, AMessageTheSendRingCannotHoldIsRefusedWhole) {
  Connected();
  const Bytes big = Sequence(KvNet::kSendBufSize + 1);
  EXPECT_FALSE(net->Send(big, 0, static_cast<std::int32_t>(big.size())));
  EXPECT_TRUE(Logged(LogType::Info, "***** send buffer is full"));
  EXPECT_EQ(net->State(), KvCore::E_NWS_DISCONNECT_SEND_0);
  EXPECT_EQ(net->GetSendBuffer().ReadAvailable(), 0);
  EXPECT_EQ(net->GetSendCount(), 0u);
}

TEST_F(KvNetTest, SentBytesArriveAndEchoesFillTheReceiveRing) {
  Connected();
  // One complete frame: the server deciphers and echoes it, unchanged on the wire.
  const Bytes frame = ReferenceServer::MakeFrame(0x1234, Sequence(40));
  const Bytes head = {frame.begin(), frame.begin() + 10};
  const Bytes tail = {frame.begin() + 10, frame.end()};
  ASSERT_TRUE(net->Send(head, 0, static_cast<std::int32_t>(head.size())));
  ASSERT_TRUE(net->Send(tail, 0, static_cast<std::int32_t>(tail.size())));
  EXPECT_EQ(net->GetSendCount(), 2u);
  ASSERT_TRUE(FramesUntil([&] { return net->GetRecvBuffer().ReadAvailable() == static_cast<int>(frame.size()); }));
  Bytes echoed(frame.size());
  ASSERT_TRUE(net->GetRecvBuffer().TryRead(echoed, 0, static_cast<std::int32_t>(echoed.size())));
  EXPECT_EQ(echoed, frame);
}

// The socket takes a send in parts when its kernel buffer fills up behind a
// peer that stops reading; every byte must still arrive once, in order.
TEST_F(KvNetTest, PartialSendsAreContinuedFromTheFirstUnsentByte) {
  ConnectedToASilentRecorder();
  // A kernel buffer smaller than the send ring: writes of all that is queued
  // find less room than they carry.
  net->SetSocketSendBufferSize(8192);
  server->PauseReading(true);

  constexpr std::size_t kTotal = 12 * 1024 * 1024;
  const Bytes stream = Sequence(kTotal);
  std::size_t queued = 0;
  // Raw bytes: the server finds frame lengths in them but no length below 6.
  auto fill = [&] {
    while (queued < kTotal) {
      const auto room = static_cast<std::size_t>(net->GetSendBuffer().WriteAvailable());
      const std::size_t n = std::min({room, kTotal - queued, std::size_t{3000}});
      if (n == 0) return;
      ASSERT_TRUE(net->Send(stream, static_cast<std::int32_t>(queued), static_cast<std::int32_t>(n)));
      queued += n;
    }
  };
  // Backed up: the ring stays full because the socket takes nothing more.
  int fullFrames = 0;
  ASSERT_TRUE(FramesUntil(
      [&] {
        fill();
        fullFrames = net->GetSendBuffer().WriteAvailable() == 0 ? fullFrames + 1 : 0;
        return fullFrames >= 20 || queued == kTotal;
      },
      20000));
  ASSERT_LT(queued, kTotal) << "the kernel buffers took everything; the peer never pushed back";

  server->PauseReading(false);
  ASSERT_TRUE(FramesUntil(
      [&] {
        fill();
        return server->BytesReceived() >= kTotal;
      },
      20000));
  EXPECT_EQ(server->RawReceived(), stream);
  EXPECT_EQ(net->State(), KvCore::E_NWS_CONNECTED);
  // Some TCP stacks (user-space ones in sandboxes) let a write overshoot the
  // buffer rather than split it; there the continuation is never needed.
  if (net->PartialSendCount() == 0) GTEST_SKIP() << "this TCP stack took every send whole";
}

// While a write is in flight, Send only queues; the writes after it take
// everything queued by then, so messages go out together, each byte once and
// in order.
TEST_F(KvNetTest, MessagesQueuedBehindAWriteInFlightGoOutTogetherInOrder) {
  ConnectedToASilentRecorder();
  net->SetSocketSendBufferSize(8192);
  server->PauseReading(true);

  Bytes stream;
  std::uint32_t sends = 0;
  auto send = [&](std::size_t n) {
    const Bytes bytes = Sequence(n, stream.size());
    ASSERT_TRUE(net->Send(bytes, 0, static_cast<std::int32_t>(n)));
    stream.insert(stream.end(), bytes.begin(), bytes.end());
    ++sends;
  };
  // Backed up: a write waits for room in the socket, bytes wait behind it.
  constexpr int kMessages = 200;
  constexpr std::size_t kMessage = 8;
  int stuckFrames = 0;
  ASSERT_TRUE(FramesUntil(
      [&] {
        while (net->GetSendBuffer().WriteAvailable() >= static_cast<int>(1000 + kMessages * kMessage)) send(1000);
        stuckFrames = net->GetSendBuffer().ReadAvailable() > 0 ? stuckFrames + 1 : 0;
        return stuckFrames >= 20;
      },
      20000));

  const std::uint32_t writes = net->WriteCount();
  for (int i = 0; i < kMessages; ++i) send(kMessage);
  EXPECT_EQ(net->WriteCount(), writes) << "a write started while one was in flight";
  EXPECT_EQ(net->GetSendCount(), sends);

  server->PauseReading(false);
  ASSERT_TRUE(FramesUntil([&] { return server->BytesReceived() >= stream.size(); }, 20000));
  EXPECT_EQ(server->RawReceived(), stream);
  EXPECT_LT(net->WriteCount() - writes, static_cast<std::uint32_t>(kMessages));
  EXPECT_EQ(net->State(), KvCore::E_NWS_CONNECTED);
}

struct PeerCase {
  const char* name;
  bool reset;
  ENetworkState state;
  const char* line;
  friend void PrintTo(const PeerCase& c, std::ostream* os) { *os << c.name; }
};

class KvNetPeerTest : public KvNetTest, public ::testing::WithParamInterface<PeerCase> {};

TEST_P(KvNetPeerTest, APeerCloseEndsTheReceiveLoop) {
  Connected();
  server->CloseAll(GetParam().reset);
  ASSERT_TRUE(WaitState(GetParam().state));
  EXPECT_TRUE(Logged(LogType::Info, GetParam().line));
  EXPECT_TRUE(Logged(LogType::Info, "##### OnDisconnect state:" + KvCore::ENetworkStateName(GetParam().state) + ", id:1"));
  EXPECT_TRUE(net->UnnormalState());
  // A reset leaves nothing to send to; after a close the peer may still read.
  EXPECT_EQ(net->IsConnected(), !GetParam().reset);
  // Nothing in this class closes the socket on failure; release does.
  net->ReleaseSocket();
  EXPECT_EQ(net->State(), KvCore::E_NWS_UNAVAILABLE);
}

INSTANTIATE_TEST_SUITE_P(
    Peers, KvNetPeerTest,
    ::testing::Values(PeerCase{"Closed", false, KvCore::E_NWS_DISCONNECT_RECV_0, "***** network connection closed by peer"},
                      PeerCase{"Reset", true, KvCore::E_NWS_DISCONNECT_RECV_1, "***** network recv error:ConnectionReset"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KvNetTest, ABlockTheReceiveRingCannotHoldIsDropped) {
  Connected();
  server->SendRawToAll(Sequence(KvNet::kRecvBufSize - 2000));
  ASSERT_TRUE(FramesUntil([&] { return net->GetRecvBuffer().ReadAvailable() == KvNet::kRecvBufSize - 2000; }));
  server->SendRawToAll(Sequence(3000));
  ASSERT_TRUE(WaitState(KvCore::E_NWS_DISCONNECT_RECV_0));
  EXPECT_TRUE(Logged(LogType::Info, "***** network recv buffer is full, left buff size : 2000  package size : 3000"));
  EXPECT_EQ(net->GetRecvBuffer().ReadAvailable(), KvNet::kRecvBufSize - 2000);
}

TEST_F(KvNetTest, OnDisconnectReplacesAnyStateButARunningConnect) {
  Connected();
  for (ENetworkState report : {KvCore::E_NWS_DISCONNECT_RECV_0, KvCore::E_NWS_DISCONNECT_TIMEOUT,
                               KvCore::E_NWS_DISCONNECT_SEND_1}) {
    net->OnDisconnect(report);
    EXPECT_EQ(net->State(), report);
  }
  EXPECT_TRUE(Logged(LogType::Info, "##### OnDisconnect state:E_NWS_DISCONNECT_TIMEOUT, id:1"));

  Blackhole hole;
  for (auto start : {&KvNet::Connect, &KvNet::Reconnect}) {
    auto attempt = std::make_shared<KvNet>(3, nullptr);
    ASSERT_TRUE(((*attempt).*start)("127.0.0.1", hole.port(), KvCore::kAddressFamilyIPv4));
    const ENetworkState starting = attempt->State();
    EXPECT_TRUE(starting == KvCore::E_NWS_CONNECTING || starting == KvCore::E_NWS_RECONNECTING);
    const std::size_t infoMark = Messages(LogType::Info).size();
    attempt->OnDisconnect(KvCore::E_NWS_DISCONNECT_TIMEOUT);
    EXPECT_EQ(attempt->State(), starting);
    EXPECT_TRUE(Since(LogType::Info, infoMark).empty());
    attempt->ReleaseSocket();
  }
}

TEST_F(KvNetTest, AConnectCancelledByReleaseCompletesUnseen) {
  Blackhole hole;
  ASSERT_TRUE(net->Connect("127.0.0.1", hole.port(), KvCore::kAddressFamilyIPv4));
  const Bytes data = Sequence(4);
  EXPECT_FALSE(net->Send(data, 0, 4));  // not connected yet
  EXPECT_EQ(net->State(), KvCore::E_NWS_CONNECTING);
  net->ReleaseSocket();
  ASSERT_TRUE(Quiet());
  EXPECT_EQ(net->State(), KvCore::E_NWS_UNAVAILABLE);
  EXPECT_FALSE(Logged(LogType::Info, "****ConnectCallback failed "));
  EXPECT_TRUE(Messages(LogType::Error).empty());
}

struct Recorder {
  std::vector<int> seen;
  void OnState(ENetworkState s) { seen.push_back(s); }
  void OnOther(ENetworkState s) { seen.push_back(100 + s); }
};

TEST_F(KvNetTest, ListenersRunInOrderAndAreRemovedByValue) {
  Recorder a, b;
  net->RegisterNetStateLister(KvCore::DNetStateCallBack::Bind<&Recorder::OnState>(&a));
  net->RegisterNetStateLister(KvCore::DNetStateCallBack::Bind<&Recorder::OnState>(&b));
  net->RegisterNetStateLister(KvCore::DNetStateCallBack::Bind<&Recorder::OnOther>(&a));
  net->CallBackNetState(KvCore::E_NWS_CONNECTED);
  EXPECT_EQ(a.seen, (std::vector<int>{4, 104}));
  EXPECT_EQ(b.seen, (std::vector<int>{4}));

  // Same object, same method: only that listener goes.
  net->UnRegisterNetStateLister(KvCore::DNetStateCallBack::Bind<&Recorder::OnState>(&a));
  net->CallBackNetState(KvCore::E_NWS_CONNECTED_FAILED);
  EXPECT_EQ(a.seen, (std::vector<int>{4, 104, 105}));
  EXPECT_EQ(b.seen, (std::vector<int>{4, 5}));
}

TEST(KvNetStateNames, NameEveryValueAndNumberTheRest) {
  EXPECT_EQ(KvCore::ENetworkStateName(0), "E_NWS_UNAVAILABLE");
  EXPECT_EQ(KvCore::ENetworkStateName(3), "E_SOCKET_DISCONNECT_WATI");
  EXPECT_EQ(KvCore::ENetworkStateName(10), "E_NWS_DISCONNECT_TIMEOUT");
  EXPECT_EQ(KvCore::ENetworkStateName(11), "E_NWS_MAX");
  EXPECT_EQ(KvCore::ENetworkStateName(12), "12");
}

}  // namespace
