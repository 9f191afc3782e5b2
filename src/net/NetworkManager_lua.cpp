// Describes NetworkManager to the class registry, for scripts and content.
#include "engine/core/Log.h"
#include "engine/reflect/ClassRegistry.h"
#include "host/Facade.h"
#include "host/Names.h"
#include "host/UtilPlatform.h"
#include "net/ByteBuffer.h"
#include "net/NetworkManager.h"
#include "net/UtilNet.h"

namespace Holmfast {
namespace {

// The network manager of the client whose scripts ask: the one its start-up
// registered (what Holmfast.LuaHelper.GetNetManager() gives). The statics
// below hold nothing themselves; they are names over its parts.
NetworkManager* ThisClient() { return AppFacade::Instance().GetManager<NetworkManager>(ManagerName::Network); }

// A static that scripts write, over a field of the client's manager. Without
// a manager the write is refused with an error line (reads give the default).
template <class V, class Get>
auto Setter(const char* name, Get field) {
  // The manager is looked up at each write, so registration can run before one exists. The lambda
  // keeps the bare name pointer, which must outlive it; the callers pass literals.
  return [name, field](V value) {
    if (NetworkManager* manager = ThisClient())
      field(*manager) = value;
    else
      engine::Log::Error(std::string("NetworkManager.") + name + ": this client has no network manager");
  };
}

// V comes first because it cannot be deduced from the accessor. The script gets a copy of the
// field, or V{} without a manager: msgLogType then reads 0, though a new manager starts at 2.
template <class V, class Get>
auto Getter(Get field) {
  return [field]() -> V {
    NetworkManager* manager = ThisClient();
    return manager ? field(*manager) : V{};
  };
}

// One accessor returning a reference serves both directions: the getter copies from it and the
// setter assigns through it.
template <class V, class Get>
void ClientStatic(engine::ClassDef<NetworkManager>& c, const char* name, Get field) {
  c.StaticProperty(name, Getter<V>(field), Setter<V>(name, field));
}

}  // namespace

// Method entries act on the instance they are called on, while the statics that need a manager
// find it through ThisClient at each call.
void RegisterNetworkManager(engine::ClassRegistry& registry) {
  auto& c = registry.Class<NetworkManager>("NetworkManager", "Holmfast");
  c.Method("SendMessage", &NetworkManager::SendMessage);
  // Send takes a span, so the array is dereferenced here; a null one is dropped without an error
  // line. The size is passed on unchecked.
  c.Method("Send", [](NetworkManager& m, const engine::ByteArrayPtr& bytes, std::int32_t size) {
    if (bytes) m.Send(*bytes, size);
  });
  c.Method("ProcessMsg", &NetworkManager::ProcessMsg);
  c.Static("SetHolding", [](bool hold) {
    if (NetworkManager* manager = ThisClient())
      manager->pump().SetHolding(hold);
    else
      engine::Log::Error("NetworkManager.SetHolding: this client has no network manager");
  });
  c.Method("GetSendCount", &NetworkManager::GetSendCount);
  // Gives back the id that was replaced: on a new manager, SetNetId(7) returns 0 and SetNetId(9)
  // then returns 7. A missing manager also gives 0, so 0 does not prove that the id was stored.
  c.Static("SetNetId", [](std::int32_t new_netid) {
    NetworkManager* manager = ThisClient();
    return manager ? manager->SetNetId(new_netid) : 0;
  });
  // Digits are not padded: bytes 10 and 255 print as 0xa,0xff, with the trailing comma.
  c.Static("PrintDebug", [](const engine::ByteArrayPtr& bytes) {
    if (bytes) NetworkManager::PrintDebug(*bytes);
  });
  // Without a manager the event is dropped silently, unlike in SetHolding. A stored one keeps its
  // buffer alive as long as the manager, since events_ only grows.
  c.Static("AddEvent", [](std::int32_t _event, std::shared_ptr<ByteBuffer> data) {
    if (NetworkManager* manager = ThisClient()) manager->AddEvent(_event, std::move(data));
  });
  c.Method("CallMethod", &NetworkManager::CallMethod);
  c.Method("OnInit", &NetworkManager::OnInit);
  c.Method("Unload", &NetworkManager::Unload);
  c.Method("ConnectToServer", &NetworkManager::ConnectToServer);
  c.Method("ReConnectToServer", &NetworkManager::ReConnectToServer);
  c.Method("Disconnect", &NetworkManager::Disconnect);
  c.Method("IsConnected", &NetworkManager::IsConnected);
  c.Method("ApplyReConnect", &NetworkManager::ApplyReConnect);
  c.Method("CheckState", &NetworkManager::CheckState);
  c.Property("NetState", &NetworkManager::NetState, &NetworkManager::SetNetState);
  c.Method("SendUDPMessage", &NetworkManager::SendUDPMessage);
  // The reference return type must be spelled out in these accessors; a lambda without it returns
  // a copy, and the setter could not reach the field.
  ClientStatic<bool>(c, "dontReconnect", [](NetworkManager& m) -> bool& { return m.reconnect().dontReconnect; });
  ClientStatic<float>(c, "last_send_ping", [](NetworkManager& m) -> float& { return m.reconnect().last_send_ping; });
  ClientStatic<std::int32_t>(c, "reconnect_count",
                             [](NetworkManager& m) -> std::int32_t& { return m.reconnect().reconnect_count; });
  ClientStatic<std::int32_t>(c, "last_net_state",
                             [](NetworkManager& m) -> std::int32_t& { return m.reconnect().last_net_state; });
  // Writing 0 does not close an open UDP socket by itself; the next SendUDPMessage does.
  ClientStatic<std::int32_t>(c, "msgLogType", [](NetworkManager& m) -> std::int32_t& { return m.logChannel().msgLogType; });

  auto& util = registry.Class<UtilClass>("Util", "Holmfast");
  // The same function LogChannel applies to its UDP payloads, so scripts can produce matching
  // text.
  util.Static("CompressStringToBase64", &Util::CompressStringToBase64);
  util.Static("LogError", &Util::LogError);
}

}  // namespace Holmfast
