// The network path, measured two ways:
//  - the frame parser alone: cutting frames out of a receive ring and
//    deciphering their bodies into message buffers (64 B and 1 KiB bodies),
//    with the page faults per frame beside it (a message holds its body
//    only, so a steady stream of messages should fault no pages). Beside it
//    the floor: copying, deciphering and queueing the same bodies with
//    nothing else;
//  - a round trip over loopback: the host's connection and manager against
//    the reference server, beside a bare Asio echo pair moving the same
//    bytes without framing, cipher or message buffers; and the server's
//    share alone: the same manager against that bare echo server, and the
//    bare echo's blocking client against the reference server.
#include <benchmark/benchmark.h>

#include <asio.hpp>
#include <sys/resource.h>

#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "codec/Chlxor.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "net/ByteBuffer.h"
#include "net/KvNet.h"
#include "net/NetworkManager.h"
#include "tools/server/ReferenceServer.h"

namespace {

using Holmfast::NetworkManager;
using Holmfast::ReferenceServer;

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

std::vector<std::uint8_t> Body(std::size_t n) {
  std::vector<std::uint8_t> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i * 13 + 5);
  return out;
}

// An engine with the host object and its network manager.
struct Host {
  Host() {
    engine::Log::SetConsoleEnabled(false);
    auto owned = std::make_unique<engine::ManualClock>();
    eng = std::make_unique<engine::Engine>(std::move(owned));
    manager = engine::GameObject::Create("GameManager")->AddComponent<NetworkManager>();
    manager->SetEnabled(false);  // the benchmark drives the steps itself
  }
  ~Host() { eng.reset(); }

  void Drain() {
    while (manager->PendingMessageCount() > 0) manager->PopMsg();
  }

  std::unique_ptr<engine::Engine> eng;
  NetworkManager* manager = nullptr;
};

// ---- the parser ----

void BM_ParseFrames(benchmark::State& state) {
  const auto bodySize = static_cast<std::size_t>(state.range(0));
  Host host;
  // A current connection that never connects (its lookup never answers):
  // its receive ring is fed here.
  host.manager->resolver().SetNameResolver([](const std::string&, Holmfast::AddressResolver::ResolveDone) {});
  host.manager->ConnectToServer("bench.invalid", 1);
  KvCore::KvStreamBuffer& ring = host.manager->currentNet()->GetRecvBuffer();

  const auto frame = ReferenceServer::MakeFrame(7, Body(bodySize));
  // A burst (as many frames as one run takes, up to the ring's capacity), or
  // one frame at a time, the way a game drains one message per frame.
  const std::size_t perRun =
      state.range(1) == 1 ? 1
                          : std::min<std::size_t>(NetworkManager::kProcessLimit,
                                                  static_cast<std::size_t>(KvCore::KvNet::kRecvBufSize) / frame.size());
  std::vector<std::uint8_t> block;
  for (std::size_t i = 0; i < perRun; ++i) block.insert(block.end(), frame.begin(), frame.end());

  std::int64_t frames = 0;
  const long faultsBefore = MinorFaults();
  for (auto _ : state) {
    ring.Write(block, 0, static_cast<std::int32_t>(block.size()));
    host.manager->ProcessMsg();
    frames += static_cast<std::int64_t>(perRun);
    state.PauseTiming();
    host.Drain();
    state.ResumeTiming();
  }
  state.counters["faults/frame"] = static_cast<double>(MinorFaults() - faultsBefore) / static_cast<double>(frames);
  state.SetItemsProcessed(frames);
  state.SetBytesProcessed(frames * static_cast<std::int64_t>(frame.size()));
  state.SetLabel("frames/s and MB/s of frame bytes");
}
// {body bytes, 0: bursts of up to 100 frames per run | 1: one frame per run}
BENCHMARK(BM_ParseFrames)->Args({64, 0})->Args({1024, 0})->Args({64, 1})->Args({1024, 1});

// The floor of the parser's bursts: per frame, the body copied out of the
// received bytes into an array of its own, deciphered and queued with its
// id; nothing is framed, checked or locked.
void BM_CopyDecipherQueue(benchmark::State& state) {
  const auto bodySize = static_cast<std::size_t>(state.range(0));
  Holmfast::Chlxor::Init();
  const auto frame = ReferenceServer::MakeFrame(7, Body(bodySize));
  constexpr std::size_t kBurst = NetworkManager::kProcessLimit;
  std::vector<std::uint8_t> block;
  for (std::size_t i = 0; i < kBurst; ++i) block.insert(block.end(), frame.begin(), frame.end());
  std::deque<std::pair<std::int32_t, std::vector<std::uint8_t>>> queue;
  std::int64_t frames = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < kBurst; ++i) {
      const std::uint8_t* body = block.data() + i * frame.size() + 6;
      std::vector<std::uint8_t> copy(body, body + bodySize);
      Holmfast::Chlxor::Decode(copy, 0, static_cast<std::uint32_t>(bodySize));
      queue.emplace_back(7, std::move(copy));
    }
    frames += static_cast<std::int64_t>(kBurst);
    state.PauseTiming();
    queue.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(frames);
  state.SetBytesProcessed(frames * static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(BM_CopyDecipherQueue)->Arg(64)->Arg(1024);

// ---- round trips over loopback ----

// A bare Asio echo server of one connection: every chunk read is written
// back as it came, nothing framed or enciphered.
class BareEcho {
 public:
  BareEcho() : acceptor_(io_, {asio::ip::address_v4::loopback(), 0}) {
    acceptor_.async_accept([this](const std::error_code& ec, asio::ip::tcp::socket socket) {
      if (ec) return;
      peer_ = std::make_unique<asio::ip::tcp::socket>(std::move(socket));
      peer_->set_option(asio::ip::tcp::no_delay(true));
      Read();
    });
    thread_ = std::thread([this] { io_.run(); });
  }
  ~BareEcho() {
    asio::post(io_, [this] {
      std::error_code ignored;
      acceptor_.close(ignored);
      if (peer_) peer_->close(ignored);
    });
    thread_.join();
  }
  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

 private:
  void Read() {
    peer_->async_read_some(asio::buffer(buffer_), [this](const std::error_code& ec, std::size_t n) {
      if (ec) return;
      asio::async_write(*peer_, asio::buffer(buffer_.data(), n), [this](const std::error_code& e, std::size_t) {
        if (!e) Read();
      });
    });
  }

  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  std::unique_ptr<asio::ip::tcp::socket> peer_;
  std::array<std::uint8_t, 16384> buffer_{};
  std::thread thread_;
};

// Messages of `body` bytes, `window` in flight, each echoed by the server
// on `port`.
void ManagerRoundTrips(benchmark::State& state, std::uint16_t port) {
  const auto bodySize = static_cast<std::size_t>(state.range(0));
  const auto window = static_cast<int>(state.range(1));
  Host host;
  host.manager->ConnectToServer("127.0.0.1", port);
  while (host.manager->currentNet()->State() == KvCore::E_NWS_CONNECTING) std::this_thread::yield();
  if (host.manager->currentNet()->State() != KvCore::E_NWS_CONNECTED) {
    state.SkipWithError("no connection");
    return;
  }
  const auto payload = Body(bodySize - 2);
  KvCore::KvNet& net = *host.manager->currentNet();
  // Echoes can overtake the completion that frees their room in the send
  // ring; a send into a full ring would end the connection.
  const auto frameSize = static_cast<std::int32_t>(bodySize + 4);
  const auto failed = [&] {
    if (net.State() == KvCore::E_NWS_CONNECTED) return false;
    state.SkipWithError("the connection ended");
    return true;
  };
  std::int64_t messages = 0;
  for (auto _ : state) {
    for (int i = 0; i < window; ++i) {
      while (net.GetSendBuffer().WriteAvailable() < frameSize) std::this_thread::yield();
      Holmfast::ByteBuffer buffer;
      buffer.WriteUShort(9);
      buffer.WriteBytes(payload);
      host.manager->SendMessage(&buffer);
    }
    for (int got = 0; got < window;) {
      if (host.manager->PendingMessageCount() == 0) {
        if (failed()) break;
        std::this_thread::yield();
        continue;
      }
      host.manager->PopMsg();
      ++got;
    }
    if (failed()) break;
    messages += window;
  }
  state.SetItemsProcessed(messages);
  state.SetBytesProcessed(messages * static_cast<std::int64_t>(bodySize + 4));
  host.manager->Disconnect();
}

void BM_ManagerToReferenceServer(benchmark::State& state) {
  ReferenceServer server;
  if (!server.Start()) {
    state.SkipWithError("the reference server did not start");
    return;
  }
  ManagerRoundTrips(state, server.port());
  server.Stop();
}

// The same client against the bare echo: an echo gives back the frames as
// they came, which is what the reference server's answers are on the wire,
// so the difference between the two is the server's alone.
void BM_ManagerToBareAsioEcho(benchmark::State& state) {
  BareEcho echo;
  ManagerRoundTrips(state, echo.port());
}

// `window` messages of `message` bytes at a time from a blocking client,
// one write each, as the connection gets one Send per message, to the
// echoing server on `port`.
void BareClientRoundTrips(benchmark::State& state, std::uint16_t port, const std::vector<std::uint8_t>& message) {
  const auto window = static_cast<std::size_t>(state.range(1));
  asio::io_context io;
  asio::ip::tcp::socket client(io);
  client.connect({asio::ip::address_v4::loopback(), port});
  std::vector<std::uint8_t> in(message.size() * window);
  std::int64_t messages = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < window; ++i) asio::write(client, asio::buffer(message));
    asio::read(client, asio::buffer(in));
    messages += static_cast<std::int64_t>(window);
  }
  state.SetItemsProcessed(messages);
  state.SetBytesProcessed(messages * static_cast<std::int64_t>(message.size()));
  client.close();
}

// The same bytes per message (id, body and the 4 header bytes) through the
// bare echo.
void BM_BareAsioEcho(benchmark::State& state) {
  BareEcho echo;
  BareClientRoundTrips(state, echo.port(), Body(static_cast<std::size_t>(state.range(0)) + 4));
}

// The same client sending frames of those bytes to the reference server:
// beside BM_BareAsioEcho, the server's share alone.
void BM_BareClientToReferenceServer(benchmark::State& state) {
  ReferenceServer server;
  if (!server.Start()) {
    state.SkipWithError("the reference server did not start");
    return;
  }
  BareClientRoundTrips(state, server.port(), ReferenceServer::MakeFrame(9, Body(static_cast<std::size_t>(state.range(0)) - 2)));
  server.Stop();
}

// {message id + body bytes, messages in flight}; the send ring (16 KiB)
// bounds the window of 1 KiB messages.
void RoundTripArgs(benchmark::internal::Benchmark* b) {
  b->Args({64, 1})->Args({64, 32})->Args({1024, 1})->Args({1024, 8})->UseRealTime();
}
BENCHMARK(BM_ManagerToReferenceServer)->Apply(RoundTripArgs);
BENCHMARK(BM_ManagerToBareAsioEcho)->Apply(RoundTripArgs);
BENCHMARK(BM_BareAsioEcho)->Apply(RoundTripArgs);
BENCHMARK(BM_BareClientToReferenceServer)->Apply(RoundTripArgs);

}  // namespace
