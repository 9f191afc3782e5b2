#include "net/NetworkManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <regex>

#include "codec/Chlxor.h"
#include "engine/core/Engine.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/reflect/ClassRegistry.h"
#include "host/Names.h"
#include "net/ByteBuffer.h"
#include "net/KvNet.h"
#include "net/UtilNet.h"
#include "script/LuaManager.h"
#include "script/UtilBridge.h"

namespace Holmfast {
namespace {

using engine::Log;
using KvCore::ENetworkState;
using KvCore::KvNet;

constexpr const char* kScriptTable = "networkmgr";
constexpr const char* kOnSocket = "networkmgr.OnSocket";

std::atomic<bool> m_bHold{false};

// Filled by scripts through AddEvent; the host never reads it.
std::mutex eventsLock;
std::deque<std::pair<std::int32_t, std::shared_ptr<ByteBuffer>>> sEvents;

KvCore::DNetStateCallBack Listener(NetworkManager* manager) {
  return KvCore::DNetStateCallBack::Bind<&NetworkManager::OnNetworkStateChange>(manager);
}

// A received message as the scripts get it: a handle that shares in owning
// the buffer. Typed once the class registry describes ByteBuffer.
engine::Variant MessageValue(const std::shared_ptr<ByteBuffer>& buffer) {
  if (engine::ClassRegistry::Instance().Find<ByteBuffer>()) return engine::Variant(engine::MakeHandle(buffer));
  engine::ObjectHandle handle;
  handle.type = nullptr;
  handle.ptr = buffer.get();
  handle.identity = buffer.get();
  handle.owner = buffer;
  return engine::Variant(std::move(handle));
}

int FamilyOf(const std::string& address) {
  std::error_code ec;
  auto parsed = asio::ip::make_address(address, ec);
  if (ec) return -1;
  return parsed.is_v4() ? KvCore::kAddressFamilyIPv4 : KvCore::kAddressFamilyIPv6;
}

}  // namespace

struct NetworkManager::UdpChannel {
  asio::ip::udp::socket socket{KvCore::NetIoContext()};
};

NetworkManager::NameResolver NetworkManager::nameResolver = &NetworkManager::SystemResolve;

NetworkManager::NetworkManager() { parsed_.reserve(kProcessLimit); }

NetworkManager::~NetworkManager() { Teardown(); }

// ---------------------------------------------------------------------------
// Life

void NetworkManager::Awake() {
  last_check_time = engine::Time::realtimeSinceStartup();
  // Keyed before any script runs; scripts may re-key later.
  Chlxor::Init();
}

void NetworkManager::Update() {
  PopMsg();
  const double now = engine::Time::realtimeSinceStartup();
  if (now - last_check_time < 1.0) return;
  last_check_time = now;
  CheckState();
}

void NetworkManager::OnDestroy() { Teardown(); }

void NetworkManager::Teardown() {
  if (tornDown_) return;
  tornDown_ = true;
  // The connections call back into this manager from their I/O threads;
  // released, they never do again.
  SafeDestroy(m_kLastNet);
  SafeDestroy(m_kNet);
  if (m_udpSocket) {
    std::error_code ignored;
    m_udpSocket->socket.close(ignored);
    m_udpSocket.reset();
  }
  {
    std::lock_guard lock(msgLock_);
    msgLuaBuffs.clear();
  }
  Log::Info("~NetworkManager was destroy");
}

// ---------------------------------------------------------------------------
// Message half

void NetworkManager::SendMessage(ByteBuffer* buffer) {
  if (!buffer) {
    Log::Error("SendMessage: no message buffer");
    return;
  }
  const std::span<const std::uint8_t> message = buffer->Written();
  const std::size_t length = message.size();
  if (length < 2 || length > static_cast<std::size_t>(kMaxScriptBuffer)) {
    // Either the id is missing (the peer would read a frame shorter than its
    // header) or the frame length would not fit its 16 bits.
    Log::Error(length < 2 ? fmt::format("SendMessage: a message of {0} bytes has no message id", length)
                          : fmt::format("SendMessage: a message of {0} bytes does not fit one frame (at most {1})",
                                        length, kMaxScriptBuffer));
    buffer->Close();
    return;
  }
  // The script wrote the id first; the rest is the body.
  const auto id = static_cast<std::uint16_t>(message[0] | (message[1] << 8));
  Frame::Make(id, message.subspan(2), sendFrame_);
  // A refusal shows as the connection's state, which the check reports.
  Send(sendFrame_, static_cast<std::int32_t>(sendFrame_.size()));
  buffer->Close();
}

void NetworkManager::Send(std::span<const std::uint8_t> bytes, std::int32_t size) {
  if (size <= 0 || !m_kNet) return;
  if (static_cast<std::size_t>(size) > bytes.size()) {
    Log::Error(fmt::format("Send: {0} bytes asked for, {1} given", size, bytes.size()));
    return;
  }
  m_kNet->Send(bytes, 0, size);
}

void NetworkManager::ProcessMsg() {
  if (m_bHold.load(std::memory_order_acquire)) return;
  std::lock_guard parser(parserLock_);
  // The current connection's ring, whichever connection's receive ran us.
  KvNet* net = m_kNet.get();
  if (!net || net->ProtocolFailed()) return;
  KvCore::KvStreamBuffer& ring = net->GetRecvBuffer();

  bool malformed = false;
  int left = kProcessLimit;
  for (; left > 0; --left) {
    Frame::Cut cut = Frame::TryCut(ring);
    const std::int32_t id = cut.header.id;
    if (cut.status == Frame::CutStatus::kIncomplete) break;
    if (cut.status == Frame::CutStatus::kMalformed) {
      Log::Error(fmt::format("pid {0} frame length {1} is shorter than the {2}-byte header, id:{3}", id,
                             cut.header.length, Frame::kHeaderSize, net->id));
      malformed = true;
      break;
    }
    // The frame has left the ring: a failure here loses this frame only.
    try {
      parsed_.push_back(ByteBuffInfo{id, std::make_shared<ByteBuffer>(std::move(cut.body), kMessageCapacity)});
    } catch (const std::exception& e) {
      // No stack trace: C++ exceptions carry none.
      Log::Error(fmt::format("pid {0} exception {1} \n{2}", id, e.what(), ""));
    }
  }
  budgetSpent_.store(left == 0, std::memory_order_relaxed);

  // Queued in one go, so the main thread meets the queue lock once per run.
  std::size_t queued = 0;
  {
    std::lock_guard queue(msgLock_);
    const std::size_t room = maxQueuedMessages > msgLuaBuffs.size() ? maxQueuedMessages - msgLuaBuffs.size() : 0;
    queued = std::min(room, parsed_.size());
    for (std::size_t i = 0; i < queued; ++i) msgLuaBuffs.push_back(std::move(parsed_[i]));
  }
  const bool full = queued < parsed_.size();
  if (full)
    Log::Error(fmt::format("pid {0}: {1} received messages wait for the scripts already (maxQueuedMessages), id:{2}",
                           parsed_[queued]._op, maxQueuedMessages, net->id));
  parsed_.clear();
  if (malformed || full) net->OnProtocolError();
}

void NetworkManager::PopMsg() {
  // Read without the parser lock: a stale answer costs one frame's delay or
  // one run that finds nothing to do.
  if (budgetSpent_.load(std::memory_order_relaxed)) ProcessMsg();
  ByteBuffInfo entry;
  {
    std::lock_guard queue(msgLock_);
    if (msgLuaBuffs.empty()) return;
    entry = msgLuaBuffs.front();
  }
  // Not under the queue lock: the handler may run the parser, which appends.
  entry._bb->createReader();
  if (LuaManager* host = luaManager())
    engine::RunGuarded([&] { host->CallFunction(kOnSocket, {engine::Variant(entry._op), MessageValue(entry._bb)}); });
  {
    std::lock_guard queue(msgLock_);
    if (!msgLuaBuffs.empty() && msgLuaBuffs.front()._bb == entry._bb) msgLuaBuffs.pop_front();
  }
  entry._bb->Close();
}

void NetworkManager::OnReceived() { ProcessMsg(); }

void NetworkManager::ResetReceiveRing(KvCore::KvStreamBuffer& ring) {
  std::lock_guard parser(parserLock_);
  ring.Reset();
}

void NetworkManager::SetHolding(bool hold) { m_bHold.store(hold, std::memory_order_release); }
bool NetworkManager::Holding() { return m_bHold.load(std::memory_order_acquire); }

std::uint32_t NetworkManager::GetSendCount() const { return m_kNet ? m_kNet->GetSendCount() : 0; }

std::int32_t NetworkManager::SetNetId(std::int32_t new_netid) {
  last_netid = netid;
  netid = new_netid;
  return last_netid;
}

void NetworkManager::PrintDebug(std::span<const std::uint8_t> bytes) {
  std::string line;
  line.reserve(bytes.size() * 5);
  for (std::uint8_t b : bytes) line += fmt::format("0x{0:x},", b);
  Log::Info(line);
}

void NetworkManager::AddEvent(std::int32_t _event, std::shared_ptr<ByteBuffer> data) {
  std::lock_guard lock(eventsLock);
  sEvents.emplace_back(_event, std::move(data));
}

std::size_t NetworkManager::EventCount() {
  std::lock_guard lock(eventsLock);
  return sEvents.size();
}

void NetworkManager::CallMethod(const std::string& func, const std::vector<engine::Variant>& args) {
  Util::CallMethod(kScriptTable, func, args);
}

void NetworkManager::CallScript(const std::string& func, const std::vector<engine::Variant>& args) {
  engine::RunGuarded([&] { CallMethod(func, args); });
}

void NetworkManager::OnInit() { CallMethod("Start"); }
void NetworkManager::Unload() { CallMethod("Unload"); }

std::vector<ByteBuffInfo> NetworkManager::PeekMessages() const {
  std::lock_guard queue(msgLock_);
  return {msgLuaBuffs.begin(), msgLuaBuffs.end()};
}

std::size_t NetworkManager::PendingMessageCount() const {
  std::lock_guard queue(msgLock_);
  return msgLuaBuffs.size();
}

// ---------------------------------------------------------------------------
// Connection half

std::shared_ptr<KvNet> NetworkManager::NewConnection() {
  ++net_count;
  auto net = std::make_shared<KvNet>(net_count, static_cast<KvCore::KvNetSink*>(this));
  net->RegisterNetStateLister(Listener(this));
  return net;
}

void NetworkManager::SetCurrent(std::shared_ptr<KvNet> net) {
  std::lock_guard parser(parserLock_);
  m_kNet = std::move(net);
}

void NetworkManager::SafeDestroy(std::shared_ptr<KvNet>& net) {
  if (!net) return;
  net->UnRegisterNetStateLister(Listener(this));
  net->Disconnect();
  if (&net == &m_kNet)
    SetCurrent(nullptr);
  else
    net.reset();
}

bool NetworkManager::ConnectToServer(const std::string& strIP, std::uint16_t uPort) {
  SafeDestroy(m_kLastNet);
  SafeDestroy(m_kNet);
  reconnect_count = 0;
  last_net_state = 0;
  SetCurrent(NewConnection());
  last_send_ping = static_cast<float>(engine::Time::time());
  m_strServerIP = strIP;
  m_uPort = uPort;
  std::string ip;
  int family = -1;
  if (!GetConnectInfo(strIP, ip, family)) return false;
  Log::Info(fmt::format("Connect Info ip:{0} port:{1} AddressFamily:{2}", ip, uPort, AddressFamilyName(family)));
  return m_kNet->Connect(ip, uPort, family);
}

bool NetworkManager::ReConnectToServer() {
  SafeDestroy(m_kLastNet);
  if (m_kNet) {
    // Kept with its socket open until the next connect, reconnect or
    // disconnect; without the listener it reports nothing.
    m_kNet->UnRegisterNetStateLister(Listener(this));
    m_kLastNet = m_kNet;
    SetCurrent(nullptr);
  }
  ++reconnect_count;
  SetCurrent(NewConnection());
  last_send_ping = static_cast<float>(engine::Time::time());
  Log::Info("**** Start Reconnecting count " + std::to_string(reconnect_count));
  std::string ip;
  int family = -1;
  if (!GetConnectInfo(m_strServerIP, ip, family)) return false;
  Log::Info(fmt::format("Reconnect Info ip:{0} port:{1} AddressFamily:{2}", ip, m_uPort, AddressFamilyName(family)));
  return m_kNet->Reconnect(ip, m_uPort, family);
}

void NetworkManager::Disconnect() {
  SafeDestroy(m_kLastNet);
  SafeDestroy(m_kNet);
}

bool NetworkManager::IsConnected() const { return m_kNet && m_kNet->IsConnected(); }

void NetworkManager::ApplyReConnect() {
  if (!m_kNet || m_kNet->State() == KvCore::E_NWS_CONNECTED) {
    CallScript("OnSocketException", {});
    return;
  }
  if (m_kNet->State() != KvCore::E_NWS_DISCONNECT_RECV_1) m_kNet->OnDisconnect(KvCore::E_NWS_DISCONNECT_RECV_1);
}

void NetworkManager::CheckState() {
  if (!m_kNet) return;
  const ENetworkState e = m_kNet->State();
  std::int32_t r = e;
  switch (e) {
    case KvCore::E_SOCKET_DISCONNECT_WATI:
      r = dontReconnect ? KvCore::E_NWS_CONNECTED_FAILED : KvCore::E_SOCKET_DISCONNECT_WATI;
      break;
    case KvCore::E_NWS_CONNECTED:
      reconnect_count = 0;
      break;
    case KvCore::E_NWS_CONNECTED_FAILED:
      if (last_net_state == KvCore::E_NWS_RECONNECTING && reconnect_count < kMaxReconnects) {
        ReConnectToServer();
        r = KvCore::E_NWS_RECONNECTING;
      }
      break;
    case KvCore::E_NWS_DISCONNECT_RECV_0:
      if (!dontReconnect) {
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
  if (r == last_net_state) return;
  last_net_state = r;
  m_kNet->CallBackNetState(static_cast<ENetworkState>(r));
  if (r > KvCore::E_NWS_CONNECTED && m_kNet) m_kNet->Disconnect();
}

std::uint32_t NetworkManager::NetState() const {
  if (!m_kNet) {
    Log::Error("获取网络状态错误");
    return 0;
  }
  return static_cast<std::uint32_t>(m_kNet->State());
}

void NetworkManager::SetNetState(std::uint32_t v) {
  if (!m_kNet) {
    Log::Error("设置网络状态错误");
    return;
  }
  if (v <= KvCore::E_NWS_DISCONNECT_TIMEOUT) m_kNet->OnDisconnect(static_cast<ENetworkState>(v));
}

void NetworkManager::OnNetworkStateChange(ENetworkState eState) {
  const char* func = nullptr;
  switch (eState) {
    case KvCore::E_NWS_CONNECTING: func = "OnConnecting"; break;
    case KvCore::E_NWS_RECONNECTING: func = "OnReconnecting"; break;
    case KvCore::E_SOCKET_DISCONNECT_WATI: func = "OnSocketDisconnectWait"; break;
    case KvCore::E_NWS_CONNECTED: func = "OnConnected"; break;
    case KvCore::E_NWS_CONNECTED_FAILED: func = "OnConnectFail"; break;
    default:
      if (eState > KvCore::E_NWS_CONNECTED_FAILED) func = "OnDisconnected";
      break;
  }
  if (func) CallScript(func, {});
}

// ---------------------------------------------------------------------------
// Address resolution

bool NetworkManager::IsIP4(const std::string& toTest) {
  static const std::regex pattern(R"(^\d{1,3}(\.\d{1,3}){3}$)");
  return std::regex_match(toTest, pattern);
}

std::string NetworkManager::AddressFamilyName(int family) {
  if (family == KvCore::kAddressFamilyIPv4) return "InterNetwork";
  if (family == KvCore::kAddressFamilyIPv6) return "InterNetworkV6";
  return std::to_string(family);
}

int NetworkManager::PickAddress(const std::vector<std::string>& addresses) {
  if (addresses.empty()) return -1;
  for (int i = static_cast<int>(addresses.size()) - 1; i >= 0; --i)
    if (FamilyOf(addresses[static_cast<std::size_t>(i)]) == KvCore::kAddressFamilyIPv4) return i;
  return 0;
}

void NetworkManager::SystemResolve(const std::string& host, ResolveDone done) {
  auto resolver = std::make_shared<asio::ip::tcp::resolver>(KvCore::NetIoContext());
  // No address_configured flag: a host with only loopback interfaces still
  // gets the answers, as the platform resolvers give them.
  resolver->async_resolve(host, "", asio::ip::resolver_base::flags(),
                          [resolver, done = std::move(done)](const std::error_code& ec,
                                                             const asio::ip::tcp::resolver::results_type& results) {
                            std::vector<std::string> addresses;
                            if (!ec)
                              for (const auto& entry : results) addresses.push_back(entry.endpoint().address().to_string());
                            done(ec, std::move(addresses));
                          });
}

bool NetworkManager::GetConnectInfo(const std::string& host, std::string& ip, int& addressFamily) {
  ip = "0.0.0.0";
  addressFamily = -1;
  if (IsIP4(host)) {
    ip = host;
    addressFamily = KvCore::kAddressFamilyIPv4;
    return true;
  }

  // The answer may come after we stopped waiting; it then lands here unseen.
  struct Answer {
    std::mutex lock;
    std::condition_variable ready;
    bool done = false;
    std::error_code ec;
    std::vector<std::string> addresses;
  };
  auto answer = std::make_shared<Answer>();
  const NameResolver& resolve = nameResolver ? nameResolver : NameResolver(&SystemResolve);
  std::string failure;
  try {
    resolve(host, [answer](std::error_code ec, std::vector<std::string> addresses) {
      std::lock_guard lock(answer->lock);
      if (answer->done) return;
      answer->done = true;
      answer->ec = ec;
      answer->addresses = std::move(addresses);
      answer->ready.notify_all();
    });
  } catch (const std::exception& e) {
    failure = e.what();
  }

  std::vector<std::string> addresses;
  if (failure.empty()) {
    std::unique_lock lock(answer->lock);
    const auto timeout = std::chrono::duration<double>(std::max(0.0, resolveTimeoutSeconds));
    if (!answer->ready.wait_for(lock, timeout, [&] { return answer->done; }))
      failure = fmt::format("name resolution of {0} timed out after {1} s", host, resolveTimeoutSeconds);
    else if (answer->ec)
      failure = answer->ec.message();
    else
      addresses = answer->addresses;
  }
  if (!failure.empty()) {
    Log::Error(failure);
    Log::Error("域名解析失败:" + host);
    return false;
  }
  if (addresses.empty()) {
    Log::Error("域名解析失败:" + host);
    return false;
  }
  for (const auto& address : addresses)
    Log::Info(fmt::format("DnsHost ip:{0} AddressFamily:{1}", address, AddressFamilyName(FamilyOf(address))));
  const auto& picked = addresses[static_cast<std::size_t>(PickAddress(addresses))];
  ip = picked;
  addressFamily = FamilyOf(picked);
  if (addressFamily != KvCore::kAddressFamilyIPv4 && addressFamily != KvCore::kAddressFamilyIPv6)
    Log::Error(fmt::format(
        "域名解析异异常,解析出的地址协议非(InterNetworkV6 or InterNetwork) ip:{0} addressFamily:{1}", ip,
        AddressFamilyName(addressFamily)));
  return true;
}

// ---------------------------------------------------------------------------
// Message log channel

void NetworkManager::SendUDPMessage(const std::string& buff, std::int32_t port, std::int32_t op) {
  switch (msgLogType) {
    case 2:
      engine::RunGuarded([&] { Util::CallMethod("", "logMsg", {engine::Variant(op), engine::Variant(buff)}); });
      return;
    case 1: {
      if (!m_udpSocket) {
        auto channel = std::make_unique<UdpChannel>();
        std::error_code ec;
        channel->socket.open(asio::ip::udp::v4(), ec);
        if (ec) {
          Log::Error("SendUDPMessage: " + ec.message());
          return;
        }
        m_udpSocket = std::move(channel);
      }
      const std::string payload = Util::CompressStringToBase64(buff);
      const std::size_t length = 8 + payload.size();
      if (length > kMaxDatagram) {
        Util::LogError("消息管理器处理消息超长 pid:" + std::to_string(op) + "  length:" + std::to_string(length));
        return;
      }
      std::vector<std::uint8_t> datagram(length);
      const auto count = static_cast<std::uint32_t>(payload.size());
      const auto id = static_cast<std::uint32_t>(op);
      for (int i = 0; i < 4; ++i) {
        datagram[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(id >> (8 * i));
        datagram[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(count >> (8 * i));
      }
      std::memcpy(datagram.data() + 8, payload.data(), payload.size());
      std::error_code ec;
      m_udpSocket->socket.send_to(
          asio::buffer(datagram),
          asio::ip::udp::endpoint(asio::ip::address_v4::loopback(), static_cast<std::uint16_t>(port)), 0, ec);
      if (ec) Log::Error("SendUDPMessage: " + ec.message());
      return;
    }
    case 0:
      if (m_udpSocket) {
        std::error_code ignored;
        m_udpSocket->socket.close(ignored);
        m_udpSocket.reset();
      }
      return;
    default:
      return;
  }
}

NetworkManager* Base::netManager() { return Cached(netManager_, ManagerName::Network); }

}  // namespace Holmfast
