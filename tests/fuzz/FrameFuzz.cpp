// The frame parser fed through the receive ring: the input is a received
// byte stream, written into the current connection's ring in receive-sized
// pieces with NetworkManager::ProcessMsg run after each, as the I/O thread
// does. What it queues must be exactly the frames a plain reading of the
// stream finds (id, deciphered body), and a header shorter than itself must
// end the connection with nothing after it queued.
//
// The first two bytes seed the piece sizes; the rest is the stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <system_error>
#include <vector>

#include "FuzzSupport.h"
#include "codec/Chlxor.h"
#include "engine/core/ByteOrder.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "net/ByteBuffer.h"
#include "net/Frame.h"
#include "net/KvNet.h"
#include "net/NetworkManager.h"

namespace {

using Holmfast::NetworkManager;
using Bytes = std::vector<std::uint8_t>;

struct Frame {
  std::int32_t id;
  Bytes body;
};

struct Reading {
  std::vector<Frame> frames;
  bool malformed = false;
  std::size_t consumed = 0;
};

// The frame format of net/Frame.h, read the plain way.
Reading Read(std::span<const std::uint8_t> stream) {
  Reading r;
  while (stream.size() - r.consumed >= Holmfast::Frame::kHeaderSize) {
    const std::uint8_t* header = stream.data() + r.consumed;
    const std::size_t length = engine::LoadLittle<std::uint16_t>(header + 2);
    if (length < static_cast<std::size_t>(Holmfast::Frame::kHeaderSize)) {
      r.malformed = true;
      break;
    }
    if (length > stream.size() - r.consumed) break;
    Bytes body(header + Holmfast::Frame::kHeaderSize, header + length);
    Holmfast::Chlxor::DecodeAll(body);
    r.frames.push_back({engine::LoadLittle<std::uint16_t>(header + 4), std::move(body)});
    r.consumed += length;
  }
  return r;
}

NetworkManager* manager = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  static engine::Engine engine(std::make_unique<engine::ManualClock>());
  manager = engine::GameObject::Create("GameManager")->AddComponent<NetworkManager>();
  manager->SetEnabled(false);
  // No name is ever looked up, and no lookup answers: every connection stays
  // without a socket (the next connect drops the lookup).
  manager->resolver().SetNameResolver([](const std::string&, Holmfast::AddressResolver::ResolveDone) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::uint32_t seed = engine::LoadLittle<std::uint16_t>(data);
  const std::span<const std::uint8_t> stream(data + 2, size - 2);

  // A fresh connection with an empty ring; it has no socket, so only we write.
  manager->ConnectToServer("frames.invalid", 1);
  KvCore::KvStreamBuffer& ring = manager->currentNet()->GetRecvBuffer();
  std::size_t written = 0;
  while (written < stream.size()) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t piece = std::min<std::size_t>({1 + (seed >> 16) % KvCore::StateObjectForRecvData::BufferSize,
                                                     stream.size() - written,
                                                     static_cast<std::size_t>(ring.WriteAvailable())});
    if (piece == 0) break;  // a full ring: the connection would end here
    ring.Write(stream, static_cast<std::int32_t>(written), static_cast<std::int32_t>(piece));
    written += piece;
    manager->ProcessMsg();
  }
  // Each run takes at most 100 frames; later receives would take the rest.
  for (std::size_t queued = SIZE_MAX; queued != manager->PendingMessageCount();) {
    queued = manager->PendingMessageCount();
    manager->ProcessMsg();
  }

  const Reading expected = Read(stream.first(written));
  const auto queued = manager->PeekMessages();
  fuzz::Check(queued.size() == expected.frames.size(), "every complete frame is queued, and nothing else");
  for (std::size_t i = 0; i < queued.size(); ++i) {
    const Bytes& message = *queued[i]._bb->Data();
    const Bytes& body = expected.frames[i].body;
    fuzz::Check(queued[i]._op == expected.frames[i].id, "a message keeps its frame's id");
    fuzz::Check(std::equal(body.begin(), body.end(), message.begin()), "a message holds its frame's body deciphered");
    fuzz::Check(std::all_of(message.begin() + static_cast<std::ptrdiff_t>(body.size()), message.end(),
                            [](std::uint8_t b) { return b == 0; }),
                "nothing past the body is written into a message");
  }
  fuzz::Check(manager->currentNet()->ProtocolFailed() == expected.malformed,
              "a header shorter than itself, and only that, ends the connection");
  fuzz::Check(static_cast<std::size_t>(ring.ReadAvailable()) == written - expected.consumed,
              "the ring keeps exactly the bytes after the last complete frame");

  // Dispatching without a script host only takes the messages off the queue.
  while (manager->PendingMessageCount() > 0) manager->PopMsg();
  return 0;
}
