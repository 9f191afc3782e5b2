// The message half of the network manager against the reference server on
// loopback: frames going out, frames cut out of the receive ring on the
// receiving thread, the parsed-message queue and its one-per-frame dispatch.
//
// The manager's component starts disabled so that the tests look at the
// queue before anything is dispatched; tests that need the per-frame step
// enable it.
#include <gtest/gtest.h>

#include <malloc.h>

#include <random>
#include <string>
#include <vector>

#include "codec/Chlxor.h"
#include "engine/core/GameObject.h"
#include "net/ByteBuffer.h"
#include "net/KvNet.h"
#include "net/NetworkManager.h"
#include "support/AllocationCount.h"
#include "support/EngineFixture.h"
#include "tools/server/ReferenceServer.h"

namespace {

using engine::LogType;
using Holmfast::ByteBuffer;
using Holmfast::ByteBufferError;
using Holmfast::NetworkManager;
using Holmfast::ReferenceServer;

using Bytes = std::vector<std::uint8_t>;

Bytes Pattern(std::size_t count, std::uint32_t seed) {
  Bytes out(count);
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& b : out) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 16);
  }
  return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class FramingTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    Holmfast::Chlxor::SetValid(true);
    manager = engine::GameObject::Create("GameManager")->AddComponent<NetworkManager>();
    manager->SetEnabled(false);
    StartServer({});
  }

  void StartServer(ReferenceServer::Options options) {
    if (server) server->Stop();
    options.keepRaw = true;
    server = std::make_unique<ReferenceServer>(options);
    server->SetHandler([this](int, const ReferenceServer::Message& m) {
      std::lock_guard lock(seenLock);
      seen.push_back(m);
      return echo ? std::vector<ReferenceServer::Message>{m} : std::vector<ReferenceServer::Message>{};
    });
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
  }

  // Connected, and the server has taken this connection in (its accept can
  // run after the client already sees the connect complete).
  void Connect() {
    const std::size_t accepted = server->AcceptedConnections();
    ASSERT_TRUE(manager->ConnectToServer("127.0.0.1", server->port()));
    ASSERT_TRUE(FramesUntil([&] { return manager->currentNet()->State() == KvCore::E_NWS_CONNECTED; }));
    ASSERT_TRUE(FramesUntil([&] { return server->AcceptedConnections() == accepted + 1; }));
  }

  // `count` frames, ids 0.., bodies of `bodySize` pattern bytes, sent while
  // parsing is held: they wait in the receive ring, all of them, and no run
  // has met them yet.
  Bytes SendHeld(int count, std::size_t bodySize) {
    Bytes block;
    for (int i = 0; i < count; ++i)
      block = Concat({block, ReferenceServer::MakeFrame(static_cast<std::uint16_t>(i), Pattern(bodySize, i))});
    manager->pump().SetHolding(true);
    server->SendRawToAll(block);
    EXPECT_TRUE(FramesUntil([&] { return Ring().ReadAvailable() == static_cast<int>(block.size()); }));
    manager->pump().SetHolding(false);
    return block;
  }

  // Lines of one level logged after `mark`, a count taken earlier with
  // Messages (the record is shared with the I/O threads; never clear it).
  std::vector<std::string> Since(engine::LogType type, std::size_t mark) const {
    auto all = Messages(type);
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end()};
  }

  KvCore::KvStreamBuffer& Ring() { return manager->currentNet()->GetRecvBuffer(); }

  bool WaitQueued(std::size_t n) {
    return FramesUntil([&] { return manager->PendingMessageCount() >= n; });
  }

  static Bytes Data(const Holmfast::ByteBuffInfo& entry, std::size_t n) {
    return {entry._bb->Data()->begin(), entry._bb->Data()->begin() + static_cast<std::ptrdiff_t>(n)};
  }

  std::vector<ReferenceServer::Message> Seen() {
    std::lock_guard lock(seenLock);
    return seen;
  }

  NetworkManager* manager = nullptr;
  bool echo = false;  // read on the server's thread only after Start
  std::mutex seenLock;
  std::vector<ReferenceServer::Message> seen;
  std::unique_ptr<ReferenceServer> server;  // last: its handler uses the members above
};

struct OutgoingCase {
  const char* name;
  bool cipher;
  friend void PrintTo(const OutgoingCase& c, std::ostream* os) { *os << c.name; }
};

class FramingOutgoingTest : public FramingTest, public ::testing::WithParamInterface<OutgoingCase> {};

TEST_P(FramingOutgoingTest, AScriptBufferGoesOutBehindMarkAndLength) {
  Holmfast::Chlxor::SetValid(GetParam().cipher);
  Connect();
  const Bytes body = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
  ByteBuffer buffer;
  buffer.WriteUShort(0x1234);
  buffer.WriteBytes(body);
  manager->SendMessage(&buffer);
  EXPECT_THROW(buffer.ToBytes(), ByteBufferError);  // framed and closed
  EXPECT_EQ(manager->GetSendCount(), 1u);

  ASSERT_TRUE(FramesUntil([&] { return Seen().size() == 1; }));
  Bytes wire = body;
  Holmfast::Chlxor::Encode(wire, 0, static_cast<std::uint32_t>(wire.size()));  // restarts per frame
  EXPECT_EQ(server->RawReceived(), Concat({{0xE9, 0xC1, 0x0E, 0x00, 0x34, 0x12}, wire}));
  EXPECT_EQ(wire != body, GetParam().cipher);
  // The server reads the body back with the same table.
  EXPECT_EQ(Seen()[0].id, 0x1234);
  EXPECT_EQ(Seen()[0].body, body);
}

INSTANTIATE_TEST_SUITE_P(Cipher, FramingOutgoingTest,
                         ::testing::Values(OutgoingCase{"On", true}, OutgoingCase{"Off", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FramingTest, BuffersThatCannotBeFramedAreRefused) {
  Connect();
  struct Case {
    std::size_t size;
    const char* error;  // nullptr: framed and handed to the connection
    KvCore::ENetworkState state;
  };
  const Case cases[] = {
      {0, "SendMessage: a message of 0 bytes has no message id", KvCore::E_NWS_CONNECTED},
      {1, "SendMessage: a message of 1 bytes has no message id", KvCore::E_NWS_CONNECTED},
      {65532, "SendMessage: a message of 65532 bytes does not fit one frame (at most 65531)", KvCore::E_NWS_CONNECTED},
      {2, nullptr, KvCore::E_NWS_CONNECTED},
      // Fits a frame but not the 16 KiB send ring: the connection says so.
      {20000, nullptr, KvCore::E_NWS_DISCONNECT_SEND_0},
  };
  std::uint32_t accepted = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::size_t errorMark = Messages(LogType::Error).size();
    ByteBuffer buffer;
    buffer.WriteBytes(Pattern(c.size, 1));
    manager->SendMessage(&buffer);
    EXPECT_THROW(buffer.ToBytes(), ByteBufferError);
    if (c.error) {
      EXPECT_EQ(Since(LogType::Error, errorMark), std::vector<std::string>{c.error});
    } else {
      EXPECT_TRUE(Since(LogType::Error, errorMark).empty());
      if (c.state == KvCore::E_NWS_CONNECTED) ++accepted;
    }
    EXPECT_EQ(manager->currentNet()->State(), c.state);
    EXPECT_EQ(manager->GetSendCount(), accepted);
  }
  // Only the 2-byte message went out: its frame is all the server got.
  ASSERT_TRUE(FramesUntil([&] { return server->FramesReceived() == 1; }));
  EXPECT_EQ(server->RawReceived().size(), 6u);
}

TEST_F(FramingTest, AFrameWithoutBodyReachesTheQueueAsZeros) {
  Connect();
  server->SendRawToAll(ReferenceServer::MakeFrame(77, {}));
  ASSERT_TRUE(WaitQueued(1));
  auto queued = manager->PeekMessages();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0]._op, 77);
  ASSERT_EQ(queued[0]._bb->Data()->size(), static_cast<std::size_t>(NetworkManager::kMessageCapacity));
  EXPECT_EQ(*queued[0]._bb->Data(), Bytes(NetworkManager::kMessageCapacity, 0));
}

TEST_F(FramingTest, TwoFramesInOneBlockAreDispatchedOnePerFrameInOrder) {
  Connect();
  const Bytes first = Pattern(30, 1), second = Pattern(5, 2);
  server->SendRawToAll(Concat({ReferenceServer::MakeFrame(1, first), ReferenceServer::MakeFrame(2, second)}));
  ASSERT_TRUE(WaitQueued(2));
  auto queued = manager->PeekMessages();
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[0]._op, 1);
  EXPECT_EQ(Data(queued[0], 30), first);
  EXPECT_EQ(queued[1]._op, 2);
  EXPECT_EQ(Data(queued[1], 5), second);
  // Read past the body: zeros, as far as the data array goes.
  queued[1]._bb->createReader();
  queued[1]._bb->ReadBuffer(5);
  EXPECT_EQ(queued[1]._bb->ReadInt(), 0);

  manager->SetEnabled(true);
  Frame();
  ASSERT_EQ(manager->PendingMessageCount(), 1u);
  EXPECT_EQ(manager->PeekMessages()[0]._op, 2);
  // Dispatched buffers are closed after the handler.
  EXPECT_THROW(queued[0]._bb->ReadByte(), ByteBufferError);
  Frame();
  EXPECT_EQ(manager->PendingMessageCount(), 0u);
  EXPECT_THROW(queued[1]._bb->ReadByte(), ByteBufferError);
}

TEST_F(FramingTest, AFrameSplitOverTwoReceivesWaitsWithItsHeader) {
  Connect();
  const Bytes frame = ReferenceServer::MakeFrame(9, Pattern(300, 3));
  server->SendRawToAll({frame.begin(), frame.begin() + 100});
  ASSERT_TRUE(FramesUntil([&] { return Ring().ReadAvailable() == 100; }));
  EXPECT_EQ(manager->PendingMessageCount(), 0u);
  manager->ProcessMsg();  // another run changes nothing either
  EXPECT_EQ(Ring().ReadAvailable(), 100);

  server->SendRawToAll({frame.begin() + 100, frame.end()});
  ASSERT_TRUE(WaitQueued(1));
  EXPECT_EQ(Ring().ReadAvailable(), 0);
  EXPECT_EQ(Data(manager->PeekMessages()[0], 300), Pattern(300, 3));
}

TEST_F(FramingTest, OneRunParsesAtMostOneHundredFrames) {
  Connect();
  manager->pump().SetHolding(true);
  Bytes block;
  for (int i = 0; i < 150; ++i) block = Concat({block, ReferenceServer::MakeFrame(static_cast<std::uint16_t>(i), Pattern(4, i))});
  server->SendRawToAll(block);
  ASSERT_TRUE(FramesUntil([&] { return Ring().ReadAvailable() == static_cast<int>(block.size()); }));
  EXPECT_EQ(manager->PendingMessageCount(), 0u);

  manager->pump().SetHolding(false);
  manager->ProcessMsg();
  EXPECT_EQ(manager->PendingMessageCount(), 100u);
  EXPECT_EQ(Ring().ReadAvailable(), 50 * 10);
  manager->ProcessMsg();
  auto queued = manager->PeekMessages();
  ASSERT_EQ(queued.size(), 150u);
  for (int i = 0; i < 150; ++i) EXPECT_EQ(queued[static_cast<std::size_t>(i)]._op, i);
}

// A peer that sends faster than the scripts take messages (one per frame)
// must not make the client queue without end.
TEST_F(FramingTest, MoreMessagesThanTheQueueMayHoldEndTheConnection) {
  manager->pump().SetMaxQueuedMessages(150);
  Connect();
  SendHeld(200, 4);
  manager->ProcessMsg();
  EXPECT_EQ(manager->PendingMessageCount(), 100u);
  EXPECT_EQ(manager->currentNet()->State(), KvCore::E_NWS_CONNECTED);

  const std::size_t errorMark = Messages(LogType::Error).size();
  manager->ProcessMsg();
  EXPECT_EQ(manager->PendingMessageCount(), 150u);
  EXPECT_EQ(manager->currentNet()->State(), KvCore::E_NWS_DISCONNECT_RECV_1);
  const int id = manager->currentNet()->id;
  EXPECT_EQ(Since(LogType::Error, errorMark),
            std::vector<std::string>{"pid 150: 150 received messages wait for the scripts already "
                                     "(maxQueuedMessages), id:" + std::to_string(id)});
  EXPECT_TRUE(Logged(LogType::Info, "##### OnDisconnect state:E_NWS_DISCONNECT_RECV_1, id:" + std::to_string(id)));

  // Ended like a malformed frame: room in the queue parses nothing more.
  const int left = Ring().ReadAvailable();
  manager->PopMsg();
  manager->ProcessMsg();
  EXPECT_EQ(manager->PendingMessageCount(), 149u);
  EXPECT_EQ(Ring().ReadAvailable(), left);
}

// A queued message holds its body; the zeros a script may read after it,
// up to the 65,536 bytes of its data array, are made only when it does.
TEST_F(FramingTest, QueuedMessagesHoldTheirBodiesNotTheirCapacity) {
  constexpr int kMessages = 2000;
  Connect();
  SendHeld(kMessages, 8);
  const std::size_t heapBefore = mallinfo2().uordblks;
  for (int run = 0; run < kMessages / NetworkManager::kProcessLimit; ++run) manager->ProcessMsg();
  const std::size_t heapAfter = mallinfo2().uordblks;
  ASSERT_EQ(manager->PendingMessageCount(), static_cast<std::size_t>(kMessages));
  // Whole data arrays would take 2000 x 64 KiB.
  EXPECT_LT(heapAfter - heapBefore, std::size_t{kMessages} * 512);

  auto queued = manager->PeekMessages();
  queued[5]._bb->createReader();
  const std::string body = queued[5]._bb->ReadBuffer(8);
  EXPECT_EQ(Bytes(body.begin(), body.end()), Pattern(8, 5));
  EXPECT_EQ(queued[5]._bb->ReadInt(), 0);
  EXPECT_EQ(queued[5]._bb->ReadBuffer(70000), std::string(NetworkManager::kMessageCapacity - 12, '\0'));
  EXPECT_THROW(queued[5]._bb->ReadByte(), ByteBufferError);
  EXPECT_EQ(*queued[6]._bb->Data(), Concat({Pattern(8, 6), Bytes(NetworkManager::kMessageCapacity - 8, 0)}));
}

// Frames are cut, deciphered and queued into arrays the queue keeps, so a
// steady stream of them allocates nothing, whether the scripts have taken
// every earlier message or some still wait. (The buffer a script gets is
// made when its message is dispatched.)
TEST_F(FramingTest, ASteadyStreamOfFramesIsQueuedWithoutAllocating) {
  if (!testing_support::CanCountAllocations()) GTEST_SKIP() << "the sanitizer's allocator cannot be counted";
  // A connection that never connects: its receive ring is fed here.
  manager->resolver().SetNameResolver([](const std::string&, Holmfast::AddressResolver::ResolveDone) {});
  ASSERT_TRUE(manager->ConnectToServer("frames.invalid", 1));
  Bytes block;
  for (int i = 0; i < 50; ++i)
    block = Concat({block, ReferenceServer::MakeFrame(static_cast<std::uint16_t>(i), Pattern(static_cast<std::size_t>(i * 7 % 300), i))});

  long allocations = 0;
  for (int round = 0; round < 30; ++round) {
    Ring().Write(block, 0, static_cast<std::int32_t>(block.size()));
    const long made = testing_support::AllocationsOf([&] { manager->ProcessMsg(); });
    if (round >= 10) allocations += made;  // the first runs grow the arrays
    ASSERT_EQ(Ring().ReadAvailable(), 0);
    const std::size_t keep = round % 2 == 1 ? 3 : 0;
    while (manager->PendingMessageCount() > keep) manager->PopMsg();
  }
  EXPECT_EQ(allocations, 0);
  auto queued = manager->PeekMessages();
  ASSERT_EQ(queued.size(), 3u);
  for (int i = 47; i < 50; ++i) {
    const auto& entry = queued[static_cast<std::size_t>(i - 47)];
    EXPECT_EQ(entry._op, i);
    EXPECT_EQ(Data(entry, static_cast<std::size_t>(i * 7 % 300)), Pattern(static_cast<std::size_t>(i * 7 % 300), i));
  }
}

// Framing a message, queueing it and starting the write that carries it
// allocate nothing once the pump's frame has grown to the stream's size.
TEST_F(FramingTest, ASteadyStreamOfMessagesIsSentWithoutAllocating) {
  if (!testing_support::CanCountAllocations()) GTEST_SKIP() << "the sanitizer's allocator cannot be counted";
  Connect();
  constexpr int kMessages = 2000;
  long allocations = 0;
  for (int i = 0; i < kMessages; ++i) {
    ByteBuffer buffer;
    buffer.WriteUShort(static_cast<std::uint16_t>(i));
    buffer.WriteBytes(Pattern(static_cast<std::size_t>(i % 100), i));
    ASSERT_TRUE(FramesUntil([&] { return manager->currentNet()->GetSendBuffer().WriteAvailable() >= 200; }));
    const long made = testing_support::AllocationsOf([&] { manager->SendMessage(&buffer); });
    if (i >= 100) allocations += made;  // the first ones grow the pump's frame
  }
  EXPECT_EQ(allocations, 0);
  ASSERT_TRUE(FramesUntil([&] { return server->FramesReceived() == static_cast<std::uint64_t>(kMessages); }));
  EXPECT_EQ(manager->currentNet()->State(), KvCore::E_NWS_CONNECTED);
}

TEST_F(FramingTest, HoldingKeepsFramesInTheRingUntilTheNextBlock) {
  Connect();
  manager->pump().SetHolding(true);
  Bytes block = Concat({ReferenceServer::MakeFrame(1, Pattern(8, 1)), ReferenceServer::MakeFrame(2, Pattern(8, 2))});
  server->SendRawToAll(block);
  ASSERT_TRUE(FramesUntil([&] { return Ring().ReadAvailable() == static_cast<int>(block.size()); }));
  manager->ProcessMsg();
  EXPECT_EQ(manager->PendingMessageCount(), 0u);

  // Clearing the hold parses nothing by itself; the next block does.
  manager->pump().SetHolding(false);
  EXPECT_EQ(manager->PendingMessageCount(), 0u);
  server->SendRawToAll(ReferenceServer::MakeFrame(3, Pattern(8, 3)));
  ASSERT_TRUE(WaitQueued(3));
  auto queued = manager->PeekMessages();
  ASSERT_EQ(queued.size(), 3u);
  EXPECT_EQ(queued[0]._op, 1);
  EXPECT_EQ(queued[2]._op, 3);
}

TEST_F(FramingTest, AFrameLengthBelowTheHeaderIsAProtocolError) {
  for (std::uint16_t length : {0, 3, 5}) {
    SCOPED_TRACE(length);
    Connect();
    const std::size_t errorMark = Messages(LogType::Error).size();
    const Bytes bad = {0xE9, 0xC1, static_cast<std::uint8_t>(length), 0x00, 0x21, 0x00, 0x01, 0x02, 0x03, 0x04};
    server->SendRawToAll(Concat({ReferenceServer::MakeFrame(1, Pattern(3, 1)), bad, ReferenceServer::MakeFrame(2, {})}));
    ASSERT_TRUE(FramesUntil([&] { return manager->currentNet()->State() == KvCore::E_NWS_DISCONNECT_RECV_1; }));
    EXPECT_EQ(manager->PendingMessageCount(), 1u);
    const int id = manager->currentNet()->id;
    EXPECT_TRUE(Logged(LogType::Info, "##### OnDisconnect state:E_NWS_DISCONNECT_RECV_1, id:" + std::to_string(id)));
    EXPECT_TRUE(LoggedContaining(LogType::Error, "pid 33 frame length " + std::to_string(length)));
    // Nothing more is parsed from that ring, whatever arrives or whoever runs the parser.
    const int left = Ring().ReadAvailable();
    server->SendRawToAll(ReferenceServer::MakeFrame(3, {}));
    manager->ProcessMsg();
    EXPECT_EQ(manager->PendingMessageCount(), 1u);
    EXPECT_EQ(Ring().ReadAvailable(), left);
    EXPECT_EQ(Since(LogType::Error, errorMark).size(), 1u);
    manager->PopMsg();
    manager->Disconnect();
  }
}

// Messages of random sizes echoed by the server: every one comes back once,
// intact and in order. `pieces` makes the server cut every frame into
// random small writes, so frames straddle receives all the time.
struct EchoCase {
  const char* name;
  int messages;
  std::uint32_t pieces;
  std::size_t maxBody;
  friend void PrintTo(const EchoCase& c, std::ostream* os) { *os << c.name; }
};

class FramingEchoTest : public FramingTest, public ::testing::WithParamInterface<EchoCase> {};

TEST_P(FramingEchoTest, EveryMessageComesBackOnceInOrder) {
  const EchoCase& c = GetParam();
  ReferenceServer::Options options;
  options.pieces = c.pieces;
  echo = true;
  StartServer(options);
  Connect();

  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> bodySize(0, c.maxBody);
  std::vector<std::size_t> sizes(static_cast<std::size_t>(c.messages));
  for (auto& s : sizes) s = bodySize(random);

  int sent = 0, received = 0;
  auto body = [&](int seq) { return Pattern(sizes[static_cast<std::size_t>(seq)], static_cast<std::uint32_t>(seq)); };
  ASSERT_TRUE(FramesUntil(
      [&] {
        // Keep a window in flight, as far as the send ring has room.
        while (sent < c.messages && sent - received < 64) {
          const Bytes payload = body(sent);
          const int frameSize = static_cast<int>(payload.size()) + 10;
          if (manager->currentNet()->GetSendBuffer().WriteAvailable() < frameSize) break;
          ByteBuffer buffer;
          buffer.WriteUShort(static_cast<std::uint16_t>(sent * 31));
          buffer.WriteInt(sent);
          buffer.WriteBytes(payload);
          manager->SendMessage(&buffer);
          ++sent;
        }
        for (const auto& entry : manager->PeekMessages()) {
          entry._bb->createReader();
          const int seq = entry._bb->ReadInt();
          EXPECT_EQ(seq, received);
          EXPECT_EQ(entry._op, static_cast<std::uint16_t>(received * 31));
          const Bytes payload = body(received);
          const std::string echoed = entry._bb->ReadBuffer(static_cast<std::int32_t>(payload.size()));
          EXPECT_EQ(Bytes(echoed.begin(), echoed.end()), payload);
          manager->PopMsg();
          ++received;
          if (::testing::Test::HasFailure()) return true;
        }
        return received == c.messages;
      },
      200000));
  EXPECT_EQ(received, c.messages);
  EXPECT_EQ(server->FramesReceived(), static_cast<std::uint64_t>(c.messages));
  EXPECT_EQ(manager->GetSendCount(), static_cast<std::uint32_t>(c.messages));
  EXPECT_EQ(manager->currentNet()->State(), KvCore::E_NWS_CONNECTED);
}

INSTANTIATE_TEST_SUITE_P(Echo, FramingEchoTest,
                         ::testing::Values(EchoCase{"TenThousandRandomSizes", 10000, 0, 3000},
                                           EchoCase{"SmallPieces", 400, 7, 600}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
