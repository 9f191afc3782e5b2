#pragma once
// The connection half of one network manager: the current and
// the previous connection, the first connect and the reconnect attempts,
// the state check that runs once per second of real time, the automatic
// reconnect rules, and the state reports to the scripts.
//
// A host name is resolved by the client's AddressResolver without waiting:
// the new connection is current at once (state 0) and is started when the
// answer comes, at a frame boundary. While it waits for its address the
// check leaves it alone, so the scripts see the same reports in the same
// order as if the answer had been there at once.
//
// Main thread only. The fields the scripts see as statics of
// NetworkManager (dontReconnect, last_send_ping, reconnect_count,
// last_net_state) are the fields of this object.
#include <cstdint>
#include <memory>
#include <string>

#include "net/AddressResolver.h"

namespace KvCore {
class KvNet;
}  // namespace KvCore

namespace Holmfast {

class FramePump;
class ScriptDispatch;

class ReconnectPolicy {
 public:
  static constexpr std::int32_t kMaxReconnects = 10;

  ReconnectPolicy(FramePump& pump, ScriptDispatch& scripts, AddressResolver& resolver);
  ~ReconnectPolicy();
  ReconnectPolicy(const ReconnectPolicy&) = delete;
  ReconnectPolicy& operator=(const ReconnectPolicy&) = delete;

  // ---- scripts read and write these ----
  // Automatic reconnects are off: set after the first automatic reconnect
  // that follows a peer close; every focus change clears it.
  bool dontReconnect = false;
  float last_send_ping = 0;  // game time of the last connect or reconnect start
  std::int32_t reconnect_count = 0;
  std::int32_t last_net_state = 0;  // the state last reported to scripts
  // ---- not script-visible ----
  double last_check_time = 0;  // real time of the last check

  // True when the connect started, or (for a host name) the lookup did;
  // false when the connection could not be started.
  bool ConnectToServer(const std::string& strIP, std::uint16_t uPort);
  bool ReConnectToServer();
  // Releases the previous and the current connection.
  void Disconnect();
  bool IsConnected() const;
  // Asks for a reconnect: "OnSocketException" while connected (or without a
  // connection), else state 7, which the next check answers.
  void ApplyReConnect();
  void CheckState();
  // Per frame: CheckState once per second of real time (`now`).
  void Tick(double now);
  // The current connection's state; without one, an error log and 0.
  std::uint32_t NetState() const;
  // OnDisconnect(v) on the current connection for v <= 10.
  void SetNetState(std::uint32_t v);

  // The current connection waits for its host name's addresses.
  bool AwaitingAddress() const { return lookup_ != 0; }
  const std::shared_ptr<KvCore::KvNet>& currentNet() const { return m_kNet; }
  const std::shared_ptr<KvCore::KvNet>& lastNet() const { return m_kLastNet; }
  const std::string& serverHost() const { return m_strServerIP; }
  std::uint16_t serverPort() const { return m_uPort; }
  std::int32_t netCount() const { return net_count; }

 private:
  std::shared_ptr<KvCore::KvNet> NewConnection();
  // Unregisters the listener, releases the connection and forgets it.
  void SafeDestroy(std::shared_ptr<KvCore::KvNet>& net);
  // The only way the current connection changes: the pump follows it, and
  // a lookup for the one it replaces is dropped.
  void SetCurrent(std::shared_ptr<KvCore::KvNet> net);
  // Resolves the stored host and starts the current connection: at once for
  // a dotted IPv4 host, else when the resolver answers.
  bool Start(bool reconnect);
  bool Begin(bool reconnect, const AddressResolver::ConnectInfo& info);

  FramePump& pump_;
  ScriptDispatch& scripts_;
  AddressResolver& resolver_;
  std::shared_ptr<KvCore::KvNet> m_kLastNet;
  std::shared_ptr<KvCore::KvNet> m_kNet;
  std::string m_strServerIP;
  std::uint16_t m_uPort = 0;
  std::int32_t net_count = 0;  // the last connection number handed out
  AddressResolver::LookupId lookup_ = 0;  // the current connection's lookup, 0 for none
};

}  // namespace Holmfast
