// Describes NetworkManager to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "host/UtilPlatform.h"
#include "net/ByteBuffer.h"
#include "net/NetworkManager.h"
#include "net/UtilNet.h"

namespace Holmfast {

void RegisterNetworkManager(engine::ClassRegistry& registry) {
  auto& c = registry.Class<NetworkManager>("NetworkManager", "Holmfast");
  c.Method("SendMessage", &NetworkManager::SendMessage);
  c.Method("Send", [](NetworkManager& m, const engine::ByteArrayPtr& bytes, std::int32_t size) {
    if (bytes) m.Send(*bytes, size);
  });
  c.Method("ProcessMsg", &NetworkManager::ProcessMsg);
  c.Static("SetHolding", &NetworkManager::SetHolding);
  c.Method("GetSendCount", &NetworkManager::GetSendCount);
  c.Static("SetNetId", &NetworkManager::SetNetId);
  c.Static("PrintDebug", [](const engine::ByteArrayPtr& bytes) {
    if (bytes) NetworkManager::PrintDebug(*bytes);
  });
  c.Static("AddEvent", &NetworkManager::AddEvent);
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
  c.StaticField("dontReconnect", &NetworkManager::dontReconnect);
  c.StaticField("last_send_ping", &NetworkManager::last_send_ping);
  c.StaticField("reconnect_count", &NetworkManager::reconnect_count);
  c.StaticField("last_net_state", &NetworkManager::last_net_state);
  c.StaticField("msgLogType", &NetworkManager::msgLogType);

  auto& util = registry.Class<UtilClass>("Util", "Holmfast");
  util.Static("CompressStringToBase64", &Util::CompressStringToBase64);
  util.Static("LogError", &Util::LogError);
}

}  // namespace Holmfast
