#pragma once
// The scripts' network component on the host object, one per client. It
// owns the parts that do the work, each with its own state:
//   FramePump        frames out, frames in (on the receiving thread), the
//                    parsed-message queue, one message per frame
//   ScriptDispatch   what reaches the client's scripts ("networkmgr.*")
//   ReconnectPolicy  the connections, the once-per-second check, reconnects
//   AddressResolver  host names looked up without waiting on the main thread
//   LogChannel       SendUDPMessage
// and is the one name scripts see (Holmfast.NetworkManager): its methods
// and properties forward to the parts. The statics that scripts see
// (NetworkManager_lua.cpp) read and write the parts of the client's
// registered manager; nothing of a client is static, so one process can
// hold two complete clients.
//
// Threads: everything here runs on the main thread except ProcessMsg, which
// normally runs on the I/O thread that completed a receive (FramePump.h).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/reflect/Variant.h"
#include "host/Base.h"
#include "net/AddressResolver.h"
#include "net/FramePump.h"
#include "net/LogChannel.h"
#include "net/ReconnectPolicy.h"
#include "net/ScriptDispatch.h"

namespace KvCore {
class KvNet;
}  // namespace KvCore

namespace Holmfast {

class ByteBuffer;

class NetworkManager final : public Manager {
 public:
  static constexpr std::int32_t kMessageCapacity = FramePump::kMessageCapacity;
  static constexpr std::int32_t kMaxScriptBuffer = FramePump::kMaxScriptBuffer;
  static constexpr std::int32_t kProcessLimit = FramePump::kProcessLimit;
  static constexpr std::int32_t kMaxReconnects = ReconnectPolicy::kMaxReconnects;
  static constexpr std::size_t kMaxDatagram = LogChannel::kMaxDatagram;

  NetworkManager();
  ~NetworkManager() override;

  // ---- the parts ----
  FramePump& pump() { return pump_; }
  ScriptDispatch& scripts() { return scripts_; }
  ReconnectPolicy& reconnect() { return policy_; }
  const ReconnectPolicy& reconnect() const { return policy_; }
  AddressResolver& resolver() { return resolver_; }
  LogChannel& logChannel() { return log_; }

  // ---- message half ----
  void SendMessage(ByteBuffer* buffer) { pump_.SendMessage(buffer); }
  void Send(std::span<const std::uint8_t> bytes, std::int32_t size) { pump_.Send(bytes, size); }
  void ProcessMsg() { pump_.ProcessMsg(); }
  void PopMsg() { pump_.PopMsg(); }
  std::uint32_t GetSendCount() const;
  void CallMethod(const std::string& func, const std::vector<engine::Variant>& args = {}) {
    scripts_.CallMethod(func, args);
  }
  void OnInit() { scripts_.CallMethod("Start"); }
  void Unload() { scripts_.CallMethod("Unload"); }
  std::vector<ByteBuffInfo> PeekMessages() const { return pump_.PeekMessages(); }
  std::size_t PendingMessageCount() const { return pump_.PendingMessageCount(); }

  // What scripts reach through the statics SetNetId and AddEvent: a value
  // they set and read back, and events the host never reads.
  std::int32_t SetNetId(std::int32_t new_netid);
  std::int32_t netid() const { return netid_; }
  void AddEvent(std::int32_t _event, std::shared_ptr<ByteBuffer> data);
  std::size_t EventCount() const { return events_.size(); }
  // One info line of every byte as "0x{0:x},"; holds nothing.
  static void PrintDebug(std::span<const std::uint8_t> bytes);

  // ---- connection half ----
  bool ConnectToServer(const std::string& strIP, std::uint16_t uPort) { return policy_.ConnectToServer(strIP, uPort); }
  bool ReConnectToServer() { return policy_.ReConnectToServer(); }
  void Disconnect() { policy_.Disconnect(); }
  bool IsConnected() const { return policy_.IsConnected(); }
  void ApplyReConnect() { policy_.ApplyReConnect(); }
  void CheckState() { policy_.CheckState(); }
  std::uint32_t NetState() const { return policy_.NetState(); }
  void SetNetState(std::uint32_t v) { policy_.SetNetState(v); }
  void SendUDPMessage(const std::string& buff, std::int32_t port, std::int32_t op) {
    log_.SendUDPMessage(buff, port, op);
  }

  const std::shared_ptr<KvCore::KvNet>& currentNet() const { return policy_.currentNet(); }
  const std::shared_ptr<KvCore::KvNet>& lastNet() const { return policy_.lastNet(); }
  bool HasUdpSocket() const { return log_.HasSocket(); }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Teardown();

  // In construction order: each part may use those above it, and is
  // destroyed before them.
  ScriptDispatch scripts_{*this};
  FramePump pump_{scripts_};
  AddressResolver resolver_;
  ReconnectPolicy policy_{pump_, scripts_, resolver_};
  LogChannel log_{scripts_};

  std::int32_t netid_ = 0;
  std::int32_t last_netid_ = 0;
  std::deque<std::pair<std::int32_t, std::shared_ptr<ByteBuffer>>> events_;
  bool tornDown_ = false;
};

}  // namespace Holmfast
