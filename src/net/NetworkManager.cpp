#include "net/NetworkManager.h"

#include <fmt/format.h>

#include "codec/Chlxor.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "host/Names.h"
#include "net/ByteBuffer.h"
#include "net/KvNet.h"

namespace Holmfast {

using engine::Log;

NetworkManager::NetworkManager() = default;

NetworkManager::~NetworkManager() { Teardown(); }

void NetworkManager::Awake() {
  policy_.last_check_time = engine::Time::realtimeSinceStartup();
  // Keyed before any script runs; scripts may re-key later.
  Chlxor::Init();
}

// The per-frame step. Answers of name lookups have already come in at the
// frame's start (the engine's posted work); a lookup whose time is up fails
// here, then one message goes to the scripts, then the check runs once per
// second of real time.
void NetworkManager::Update() {
  const double now = engine::Time::realtimeSinceStartup();
  resolver_.Update(now);
  pump_.PopMsg();
  policy_.Tick(now);
}

void NetworkManager::OnDestroy() { Teardown(); }

void NetworkManager::Teardown() {
  if (tornDown_) return;
  tornDown_ = true;
  // The connections call back into the pump from their I/O threads;
  // released, they never do again.
  policy_.Disconnect();
  resolver_.CancelAll();
  log_.Close();
  pump_.ClearMessages();
  Log::Debug("~NetworkManager was destroy");
}

std::uint32_t NetworkManager::GetSendCount() const {
  const auto& net = policy_.currentNet();
  return net ? net->GetSendCount() : 0;
}

std::int32_t NetworkManager::SetNetId(std::int32_t new_netid) {
  last_netid_ = netid_;
  netid_ = new_netid;
  return last_netid_;
}

void NetworkManager::AddEvent(std::int32_t _event, std::shared_ptr<ByteBuffer> data) {
  events_.emplace_back(_event, std::move(data));
}

void NetworkManager::PrintDebug(std::span<const std::uint8_t> bytes) {
  std::string line;
  line.reserve(bytes.size() * 5);
  for (std::uint8_t b : bytes) line += fmt::format("0x{0:x},", b);
  Log::Info(line);
}

NetworkManager* Base::netManager() { return Cached(netManager_, ManagerName::Network); }

}  // namespace Holmfast
