#pragma once
// The scripts' network component on the host object: frames the scripts'
// messages onto the current connection (net/Frame.h; the script writes the
// message id first), cuts received frames on the receiving thread and hands
// them to "networkmgr.OnSocket" one per frame, checks the connection once
// per second of real time, reconnects within its limits and reports state
// changes to the script table "networkmgr".
//
// Threads: everything here runs on the main thread except ProcessMsg, which
// normally runs on the I/O thread that completed a receive. Parser runs are
// serialised by the parser lock; the parsed-message queue has its own lock.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/reflect/Variant.h"
#include "host/Base.h"
#include "net/Frame.h"
#include "net/KvNetSink.h"

namespace KvCore {
enum ENetworkState : std::int32_t;
class KvNet;
}  // namespace KvCore

namespace Holmfast {

class ByteBuffer;

// One parsed message, owned by the queue until it has been dispatched.
struct ByteBuffInfo {
  std::int32_t _op = 0;
  std::shared_ptr<ByteBuffer> _bb;
};

class NetworkManager final : public Manager, private KvCore::KvNetSink {
 public:
  static constexpr std::int32_t kMessageCapacity = 65536;  // data array of a received message
  static constexpr std::int32_t kMaxScriptBuffer = Frame::kMaxLength - 4;  // id + body
  static constexpr std::int32_t kProcessLimit = 100;
  static constexpr std::int32_t kMaxReconnects = 10;
  static constexpr std::size_t kMaxDatagram = 65536;

  NetworkManager();
  ~NetworkManager() override;

  // ---- settings ----
  // Longest wait for a host name's addresses; a lookup that takes longer is
  // a resolution failure.
  static inline double resolveTimeoutSeconds = 5.0;
  // Most received messages waiting for the scripts, which take one per
  // frame. A peer that sends more ends its connection like a malformed
  // frame does (state 7), instead of holding the client's memory.
  static inline std::size_t maxQueuedMessages = 4096;

  // Name resolution: starts looking `host` up and calls `done` once, on any
  // thread, with the addresses in the resolver's order or an error. The
  // system resolver by default; the one piece of the outside world that
  // loopback tests cannot drive, so it can be replaced.
  using ResolveDone = std::function<void(std::error_code, std::vector<std::string> addresses)>;
  using NameResolver = std::function<void(const std::string& host, ResolveDone done)>;
  static NameResolver nameResolver;
  static void SystemResolve(const std::string& host, ResolveDone done);

  // ---- script-visible process-wide fields ----
  // Automatic reconnects are off: set after the first automatic reconnect
  // that follows a peer close; every focus change clears it.
  static inline bool dontReconnect = false;
  static inline float last_send_ping = 0;     // game time of the last connect or reconnect start
  static inline std::int32_t reconnect_count = 0;
  static inline std::int32_t last_net_state = 0;  // the state last reported to scripts
  static inline std::int32_t msgLogType = 2;      // SendUDPMessage: 0 off, 1 UDP, 2 script "logMsg"
  static inline std::int32_t netid = 0;
  static inline std::int32_t last_netid = 0;

  // Process-wide, not script-visible.
  static inline std::string m_strServerIP;
  static inline std::uint16_t m_uPort = 0;
  static inline std::int32_t net_count = 0;
  static inline double last_check_time = 0;  // real time of the last check

  // ---- message half ----
  // Frames the script's writer-mode buffer onto the current connection and
  // closes it. Buffers shorter than the 2-byte id or longer than 65,531
  // bytes cannot be framed: an error is logged and nothing is sent.
  void SendMessage(ByteBuffer* buffer);
  // The first `size` bytes as they are (no frame, no cipher).
  void Send(std::span<const std::uint8_t> bytes, std::int32_t size);
  // The frame parser: at most 100 frames of the current connection's
  // receive ring per run. Any thread; runs are serialised.
  void ProcessMsg();
  // Main thread, once per frame: runs the parser again when its last run
  // stopped at the budget (no received block may come to run it), then hands
  // the first parsed message to "networkmgr.OnSocket" and closes it.
  void PopMsg();
  static void SetHolding(bool hold);
  static bool Holding();
  std::uint32_t GetSendCount() const;
  static std::int32_t SetNetId(std::int32_t new_netid);
  static void PrintDebug(std::span<const std::uint8_t> bytes);
  static void AddEvent(std::int32_t _event, std::shared_ptr<ByteBuffer> data);
  static std::size_t EventCount();
  // Calls networkmgr.<func>(args...) in the scripts.
  void CallMethod(const std::string& func, const std::vector<engine::Variant>& args = {});
  void OnInit();
  void Unload();
  // A copy of the parsed messages not yet dispatched, in arrival order.
  std::vector<ByteBuffInfo> PeekMessages() const;
  std::size_t PendingMessageCount() const;

  // ---- connection half ----
  bool ConnectToServer(const std::string& strIP, std::uint16_t uPort);
  bool ReConnectToServer();
  // Releases the previous and the current connection.
  void Disconnect();
  bool IsConnected() const;
  // Asks for a reconnect: "OnSocketException" while connected (or without a
  // connection), else state 7, which the next check answers.
  void ApplyReConnect();
  void CheckState();
  // The current connection's state; without one, an error log and 0.
  std::uint32_t NetState() const;
  // OnDisconnect(v) on the current connection for v <= 10.
  void SetNetState(std::uint32_t v);
  void SendUDPMessage(const std::string& buff, std::int32_t port, std::int32_t op);

  static bool GetConnectInfo(const std::string& host, std::string& ip, int& addressFamily);
  static bool IsIP4(const std::string& toTest);
  // The address GetConnectInfo takes from an answer: the last IPv4 one,
  // else the first; -1 for an empty answer.
  static int PickAddress(const std::vector<std::string>& addresses);
  // "InterNetwork", "InterNetworkV6", or the number.
  static std::string AddressFamilyName(int family);
  void OnNetworkStateChange(KvCore::ENetworkState eState);

  const std::shared_ptr<KvCore::KvNet>& currentNet() const { return m_kNet; }
  const std::shared_ptr<KvCore::KvNet>& lastNet() const { return m_kLastNet; }
  bool HasUdpSocket() const { return m_udpSocket != nullptr; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct UdpChannel;

  // KvCore::KvNetSink: every connection's received block runs the parser,
  // and its receive ring is emptied only under the parser lock.
  void OnReceived() override;
  void ResetReceiveRing(KvCore::KvStreamBuffer& ring) override;

  std::shared_ptr<KvCore::KvNet> NewConnection();
  // Unregisters the listener, releases the connection and forgets it.
  void SafeDestroy(std::shared_ptr<KvCore::KvNet>& net);
  void SetCurrent(std::shared_ptr<KvCore::KvNet> net);
  // A script call whose failure is logged, never passed on.
  void CallScript(const std::string& func, const std::vector<engine::Variant>& args);
  void Teardown();

  // The connections. Instance fields: a connection calls back into its
  // manager, so none may outlive the manager that made it.
  std::shared_ptr<KvCore::KvNet> m_kLastNet;
  std::shared_ptr<KvCore::KvNet> m_kNet;  // written under parserLock_ (the parser reads it)
  std::unique_ptr<UdpChannel> m_udpSocket;
  std::vector<std::uint8_t> sendFrame_;  // SendMessage's frame, kept for the next one
  bool tornDown_ = false;

  std::mutex parserLock_;
  std::vector<ByteBuffInfo> parsed_;       // one run's messages, under the parser lock
  std::atomic<bool> budgetSpent_{false};  // the last parser run stopped at its 100 frames
  mutable std::mutex msgLock_;
  std::deque<ByteBuffInfo> msgLuaBuffs;
};

}  // namespace Holmfast
