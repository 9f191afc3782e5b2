#pragma once
// What the network manager tells its client's scripts: each received
// message to "networkmgr.OnSocket", each reported connection state to its
// function of the table "networkmgr", and the calls scripts make
// through CallMethod. Every call goes to the script host of the manager's
// own client (its luaManager()), never to a process-wide one.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/Variant.h"

namespace KvCore {
enum ENetworkState : std::int32_t;
}  // namespace KvCore

namespace Holmfast {

class Base;
class ByteBuffer;

// Hears a client's traffic as its scripts meet it: each message sent, each
// message handed to the scripts, each connection state reported. For tools
// that watch clients (the load bots); main thread, and it must not call back.
class TrafficObserver {
 public:
  virtual ~TrafficObserver() = default;
  virtual void OnSent(std::uint16_t id) = 0;
  virtual void OnDelivered(std::int32_t id) = 0;
  virtual void OnState(KvCore::ENetworkState state) = 0;
};

class ScriptDispatch {
 public:
  static constexpr const char* kScriptTable = "networkmgr";
  static constexpr const char* kOnSocket = "networkmgr.OnSocket";

  // `owner` finds the client's script host; it outlives this object.
  explicit ScriptDispatch(Base& owner) : owner_(owner) {}

  // networkmgr.OnSocket(id, buffer); a failing handler is logged.
  void DeliverMessage(std::int32_t id, const std::shared_ptr<ByteBuffer>& buffer);
  // The connections' state listener: the function of the table for the
  // reported state ("OnConnecting" ... "OnDisconnected"); none for 0.
  void OnNetworkStateChange(KvCore::ENetworkState eState);
  // networkmgr.<func>(args...), as scripts ask for it.
  void CallMethod(const std::string& func, const std::vector<engine::Variant>& args = {});
  // The same, with a failure logged and never passed on.
  void CallScript(const std::string& func, const std::vector<engine::Variant>& args = {});
  // A global script function (no table), failure logged.
  void CallGlobal(const std::string& func, const std::vector<engine::Variant>& args);

  // The observer of this client's traffic (none: nullptr); it outlives its use.
  void SetObserver(TrafficObserver* observer) { observer_ = observer; }
  void NoteSent(std::uint16_t id) {
    if (observer_) observer_->OnSent(id);
  }

 private:
  void Call(const std::string& path, const std::vector<engine::Variant>& args);

  Base& owner_;
  TrafficObserver* observer_ = nullptr;
};

}  // namespace Holmfast
