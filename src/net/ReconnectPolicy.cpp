/*
 * Keeps one client's connection to its server and decides when a lost one is tried again.
 * ConnectToServer and ReConnectToServer both install a fresh connection through SetCurrent; Start
 * then resolves the host and Begin starts the connection, perhaps some frames later. Tick drives
 * CheckState, which turns the connection's state into a new attempt, a report to the scripts, or
 * both. last_net_state and reconnect_count carry the retry decision from one check to the next.
 */
#include "net/ReconnectPolicy.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "net/FramePump.h"
#include "net/KvNet.h"
#include "net/ScriptDispatch.h"

namespace Holmfast {
namespace {

using engine::Log;
using KvCore::ENetworkState;
using KvCore::KvNet;

// Registering and unregistering both build the delegate here, so they name the same method and
// object and the entry can be found again.
KvCore::DNetStateCallBack Listener(ScriptDispatch* scripts) {
  return KvCore::DNetStateCallBack::Bind<&ScriptDispatch::OnNetworkStateChange>(scripts);
}

}  // namespace

ReconnectPolicy::ReconnectPolicy(FramePump& pump, ScriptDispatch& scripts, AddressResolver& resolver)
    : pump_(pump), scripts_(scripts), resolver_(resolver) {}

ReconnectPolicy::~ReconnectPolicy() { Disconnect(); }

std::shared_ptr<KvNet> ReconnectPolicy::NewConnection() {
  ++net_count;
  auto net = std::make_shared<KvNet>(net_count, static_cast<KvCore::KvNetSink*>(&pump_));
  net->RegisterNetStateLister(Listener(&scripts_));
  return net;
}

// Cancelling comes first: the pending callback starts whatever m_kNet holds, so a late answer
// would otherwise start the wrong connection.
void ReconnectPolicy::SetCurrent(std::shared_ptr<KvNet> net) {
  if (lookup_ != 0) {
    resolver_.Cancel(lookup_);
    lookup_ = 0;
  }
  pump_.SetConnection(net);
  m_kNet = std::move(net);
}

void ReconnectPolicy::SafeDestroy(std::shared_ptr<KvNet>& net) {
  if (!net) return;
  net->UnRegisterNetStateLister(Listener(&scripts_));
  net->Disconnect();
  // Compares the addresses of the pointers, not the connections: only the m_kNet member needs the
  // pump and the lookup brought along.
  if (&net == &m_kNet)
    SetCurrent(nullptr);
  else
    net.reset();
}

bool ReconnectPolicy::ConnectToServer(const std::string& strIP, std::uint16_t uPort) {
  SafeDestroy(m_kLastNet);
  SafeDestroy(m_kNet);
  // A first connect forgets the retry history; ReConnectToServer keeps last_net_state, because
  // CheckState needs it to recognise a failed retry.
  reconnect_count = 0;
  last_net_state = 0;
  SetCurrent(NewConnection());
  last_send_ping = static_cast<float>(engine::Time::time());
  m_strServerIP = strIP;
  m_uPort = uPort;
  return Start(/*reconnect=*/false);
}

bool ReconnectPolicy::ReConnectToServer() {
  SafeDestroy(m_kLastNet);
  if (m_kNet) {
    // Kept with its socket open until the next connect, reconnect or
    // disconnect; without the listener it reports nothing.
    m_kNet->UnRegisterNetStateLister(Listener(&scripts_));
    // This second owner keeps the old connection alive while SetCurrent clears m_kNet and cancels
    // its lookup.
    std::shared_ptr<KvNet> previous = m_kNet;
    SetCurrent(nullptr);
    m_kLastNet = std::move(previous);
  }
  ++reconnect_count;
  SetCurrent(NewConnection());
  last_send_ping = static_cast<float>(engine::Time::time());
  Log::Info("**** Start Reconnecting count " + std::to_string(reconnect_count));
  return Start(/*reconnect=*/true);
}

bool ReconnectPolicy::Start(bool reconnect) {
  if (AddressResolver::IsIP4(m_strServerIP))
    return Begin(reconnect, AddressResolver::ConnectInfo{m_strServerIP, KvCore::kAddressFamilyIPv4});
  // The answer comes at a later frame boundary. Replacing or releasing this
  // connection before then cancels the lookup (SetCurrent), so an answer
  // that arrives is always for the current connection.
  lookup_ = resolver_.Lookup(m_strServerIP, [this, reconnect](bool ok, const AddressResolver::ConnectInfo& info) {
    // Cleared before Begin, so AwaitingAddress is already false and the next check looks at the
    // started connection.
    lookup_ = 0;
    // A failed lookup leaves the connection unstarted, in state 0.
    if (ok && m_kNet) Begin(reconnect, info);
  });
  return lookup_ != 0;
}

bool ReconnectPolicy::Begin(bool reconnect, const AddressResolver::ConnectInfo& info) {
  Log::Info(fmt::format("{0} Info ip:{1} port:{2} AddressFamily:{3}", reconnect ? "Reconnect" : "Connect", info.ip,
                        m_uPort, AddressResolver::AddressFamilyName(info.addressFamily)));
  return reconnect ? m_kNet->Reconnect(info.ip, m_uPort, info.addressFamily)
                   : m_kNet->Connect(info.ip, m_uPort, info.addressFamily);
}

void ReconnectPolicy::Disconnect() {
  SafeDestroy(m_kLastNet);
  SafeDestroy(m_kNet);
}

bool ReconnectPolicy::IsConnected() const { return m_kNet && m_kNet->IsConnected(); }

// Only marks the connection; the reconnect itself is left to CheckState, which ignores this state
// while dontReconnect is set.
void ReconnectPolicy::ApplyReConnect() {
  if (!m_kNet || m_kNet->State() == KvCore::E_NWS_CONNECTED) {
    scripts_.CallScript("OnSocketException");
    return;
  }
  if (m_kNet->State() != KvCore::E_NWS_DISCONNECT_RECV_1) m_kNet->OnDisconnect(KvCore::E_NWS_DISCONNECT_RECV_1);
}

void ReconnectPolicy::Tick(double now) {
  if (now - last_check_time < 1.0) return;
  // Takes the current time rather than adding a second, so a long frame causes one check, not
  // several: last 5.0 and now 8.2 gives the next at 9.2 or later.
  last_check_time = now;
  CheckState();
}

void ReconnectPolicy::CheckState() {
  // A connection still waiting for its address has not begun: nothing to
  // report yet (its state is 0 until it starts).
  if (!m_kNet || AwaitingAddress()) return;
  const ENetworkState e = m_kNet->State();
  // r is the state to report, which differs from e where a rule below replaces it.
  std::int32_t r = e;
  switch (e) {
    case KvCore::E_SOCKET_DISCONNECT_WATI:
      r = dontReconnect ? KvCore::E_NWS_CONNECTED_FAILED : KvCore::E_SOCKET_DISCONNECT_WATI;
      break;
    case KvCore::E_NWS_CONNECTED:
      reconnect_count = 0;
      break;
    case KvCore::E_NWS_CONNECTED_FAILED:
      // Only a failed retry is retried; a failed first connect is reported. Counting from 0, the
      // reconnect after a close makes 1, failures at 1 to 9 start another, and a failure at 10 is
      // reported.
      if (last_net_state == KvCore::E_NWS_RECONNECTING && reconnect_count < kMaxReconnects) {
        ReConnectToServer();
        r = KvCore::E_NWS_RECONNECTING;
      }
      break;
    case KvCore::E_NWS_DISCONNECT_RECV_0:
      if (!dontReconnect) {
        // Set before reconnecting, so a second close of this kind is reported as it is instead of
        // starting another round.
        dontReconnect = true;
        ReConnectToServer();
        r = KvCore::E_NWS_RECONNECTING;
      }
      break;
    case KvCore::E_NWS_DISCONNECT_RECV_1:
      if (dontReconnect) return;  // nothing reported, nothing released
      ReConnectToServer();
      r = KvCore::E_NWS_RECONNECTING;
      break;
    default:
      break;
  }
  // Repeated retries keep r at E_NWS_RECONNECTING, so this check reports a row of them once.
  if (r == last_net_state) return;
  // Stored before the callback, so script handlers already read the new value.
  last_net_state = r;
  m_kNet->CallBackNetState(static_cast<ENetworkState>(r));
  // m_kNet is tested again because a handler run by the callback may have released the connection.
  if (r > KvCore::E_NWS_CONNECTED && m_kNet) m_kNet->Disconnect();
}

std::uint32_t ReconnectPolicy::NetState() const {
  if (!m_kNet) {
    Log::Error("获取网络状态错误");
    return 0;
  }
  return static_cast<std::uint32_t>(m_kNet->State());
}

void ReconnectPolicy::SetNetState(std::uint32_t v) {
  if (!m_kNet) {
    Log::Error("设置网络状态错误");
    return;
  }
  if (v <= KvCore::E_NWS_DISCONNECT_TIMEOUT) m_kNet->OnDisconnect(static_cast<ENetworkState>(v));
}

}  // namespace Holmfast
