/*
 * Carries messages and connection states from the network side into the client's script functions.
 * DeliverMessage and OnNetworkStateChange tell the observer first, then go through Call, which
 * looks up the script host each time and drops the call when there is none. Calls made for the
 * network run guarded, so a failing handler does not break the caller.
 */
#include "net/ScriptDispatch.h"

#include "engine/core/Guard.h"
#include "engine/core/Trace.h"
#include "engine/reflect/ClassRegistry.h"
#include "host/Base.h"
#include "net/ByteBuffer.h"
#include "net/KvNet.h"
#include "script/LuaManager.h"

namespace Holmfast {
namespace {

// A received message as the scripts get it: a handle that shares in owning
// the buffer. Typed once the class registry describes ByteBuffer.
engine::Variant MessageValue(const std::shared_ptr<ByteBuffer>& buffer) {
  // Without a registered type the handle is filled by hand with a null type; its owner field
  // shares the buffer, which lives as long as the handle does.
  if (engine::ClassRegistry::Instance().Find<ByteBuffer>()) return engine::Variant(engine::MakeHandle(buffer));
  engine::ObjectHandle handle;
  handle.type = nullptr;
  handle.ptr = buffer.get();
  handle.identity = buffer.get();
  handle.owner = buffer;
  return engine::Variant(std::move(handle));
}

}  // namespace

void ScriptDispatch::Call(const std::string& path, const std::vector<engine::Variant>& args) {
  if (LuaManager* host = owner_.luaManager()) host->CallFunction(path, args);
}

void ScriptDispatch::DeliverMessage(std::int32_t id, const std::shared_ptr<ByteBuffer>& buffer) {
  // Told before the host test, so a client without scripts is still observed.
  if (observer_) observer_->OnDelivered(id);
  // No script host, no arguments to make.
  if (!owner_.luaManager()) return;
  engine::TraceSpan span("network dispatch", "net");
  // The arguments are built inside the guard too, so a failure in making them is handled like one
  // in the handler.
  engine::RunGuarded([&] { Call(kOnSocket, {engine::Variant(id), MessageValue(buffer)}); });
}

void ScriptDispatch::CallMethod(const std::string& func, const std::vector<engine::Variant>& args) {
  // "OnConnected" becomes the path "networkmgr.OnConnected". Unguarded, so a failure reaches the
  // caller.
  Call(std::string(kScriptTable) + "." + func, args);
}

void ScriptDispatch::CallScript(const std::string& func, const std::vector<engine::Variant>& args) {
  engine::RunGuarded([&] { CallMethod(func, args); });
}

void ScriptDispatch::CallGlobal(const std::string& func, const std::vector<engine::Variant>& args) {
  engine::RunGuarded([&] { Call(func, args); });
}

void ScriptDispatch::OnNetworkStateChange(KvCore::ENetworkState eState) {
  if (observer_) observer_->OnState(eState);
  const char* func = nullptr;
  switch (eState) {
    case KvCore::E_NWS_CONNECTING: func = "OnConnecting"; break;
    case KvCore::E_NWS_RECONNECTING: func = "OnReconnecting"; break;
    case KvCore::E_SOCKET_DISCONNECT_WATI: func = "OnSocketDisconnectWait"; break;
    case KvCore::E_NWS_CONNECTED: func = "OnConnected"; break;
    case KvCore::E_NWS_CONNECTED_FAILED: func = "OnConnectFail"; break;
    default:
      // The states above E_NWS_CONNECTED_FAILED share one function; state 0 leaves func null and
      // calls nothing.
      if (eState > KvCore::E_NWS_CONNECTED_FAILED) func = "OnDisconnected";
      break;
  }
  if (func) CallScript(func);
}

}  // namespace Holmfast
