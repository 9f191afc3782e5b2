#include "net/KvNet.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace KvCore {
namespace {

using engine::Log;

// The process's I/O threads, each running a context of its own (so each
// context is told it has one thread, which spares it the wake-ups that hand
// a completion from one thread to another). Destroyed at exit: the threads
// stop and are joined, then handlers that never ran are dropped with their
// objects.
class NetIo {
 public:
  NetIo() {
    for (auto& lane : lanes_) lane.thread = std::thread([&io = lane.io] { io.run(); });
  }
  ~NetIo() {
    for (auto& lane : lanes_) {
      lane.guard.reset();
      lane.io.stop();
    }
    for (auto& lane : lanes_) lane.thread.join();
  }
  asio::io_context& io(std::size_t thread) { return lanes_[thread % KvNet::kIoThreads].io; }

 private:
  struct Lane {
    asio::io_context io{1};
    asio::executor_work_guard<asio::io_context::executor_type> guard = asio::make_work_guard(io);
    std::thread thread;
  };
  std::array<Lane, KvNet::kIoThreads> lanes_;
};

// Failures that a connection meets in ordinary life (the peer or the path
// went away). On the receive side they are the "error code" failures that
// the manager answers with a reconnect (state 7); anything else means the
// socket layer is in a state we did not expect, and the scripts decide
// (state 3). On the send side both give state 9, only these are logged.
bool OrdinaryFailure(const std::error_code& ec) {
  if (ec.category() != asio::system_category() && ec.category() != std::generic_category()) return false;
  switch (ec.value()) {
    case ECONNRESET:
    case ECONNABORTED:
    case ECONNREFUSED:
    case ETIMEDOUT:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case EHOSTUNREACH:
    case EHOSTDOWN:
    case EPIPE:
    case ENOTCONN:
    case ESHUTDOWN:
      return true;
    default:
      return false;
  }
}

// The allocator of a send's operation: its memory is the connection's.
template <class T>
struct OperationAllocator {
  using value_type = T;
  explicit OperationAllocator(OperationMemory& m) : memory(&m) {}
  template <class U>
  OperationAllocator(const OperationAllocator<U>& other) : memory(other.memory) {}
  T* allocate(std::size_t n) { return static_cast<T*>(memory->Allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t) { memory->Deallocate(p); }
  template <class U>
  bool operator==(const OperationAllocator<U>& other) const {
    return memory == other.memory;
  }
  OperationMemory* memory;
};

bool WouldBlock(const std::error_code& ec) { return ec == asio::error::would_block || ec == asio::error::try_again; }

// Numeric-looking text is never a host name (no top-level label is all
// digits), so "999.1.1.1" fails as an address instead of going to a resolver.
bool LooksNumeric(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

}  // namespace

void* OperationMemory::Allocate(std::size_t size) {
  if (used_ || size > sizeof(storage_)) return ::operator new(size);
  used_ = true;
  return storage_;
}

void OperationMemory::Deallocate(void* p) {
  if (p == storage_)
    used_ = false;
  else
    ::operator delete(p);
}

asio::io_context& NetIoContext(std::size_t thread) {
  static NetIo io;
  return io.io(thread);
}

std::string ENetworkStateName(std::int32_t state) {
  static constexpr const char* kNames[] = {
      "E_NWS_UNAVAILABLE",       "E_NWS_CONNECTING",        "E_NWS_RECONNECTING",      "E_SOCKET_DISCONNECT_WATI",
      "E_NWS_CONNECTED",         "E_NWS_CONNECTED_FAILED",  "E_NWS_DISCONNECT_RECV_0", "E_NWS_DISCONNECT_RECV_1",
      "E_NWS_DISCONNECT_SEND_0", "E_NWS_DISCONNECT_SEND_1", "E_NWS_DISCONNECT_TIMEOUT", "E_NWS_MAX"};
  if (state >= 0 && state <= E_NWS_MAX) return kNames[state];
  return std::to_string(state);
}

std::string SocketErrorName(const std::error_code& ec) {
  if (!ec) return "Success";
  if (ec == asio::error::eof) return "Disconnecting";
  if (ec == asio::error::operation_aborted) return "OperationAborted";
  if (ec.category() == asio::system_category() || ec.category() == std::generic_category()) {
    switch (ec.value()) {
      case ECONNRESET: return "ConnectionReset";
      case ECONNABORTED: return "ConnectionAborted";
      case ECONNREFUSED: return "ConnectionRefused";
      case ETIMEDOUT: return "TimedOut";
      case ENETDOWN: return "NetworkDown";
      case ENETUNREACH: return "NetworkUnreachable";
      case ENETRESET: return "NetworkReset";
      case EHOSTUNREACH: return "HostUnreachable";
      case EHOSTDOWN: return "HostDown";
      case EPIPE: return "BrokenPipe";
      case ENOTCONN: return "NotConnected";
      case ESHUTDOWN: return "Shutdown";
      case EWOULDBLOCK: return "WouldBlock";
      case EINPROGRESS: return "InProgress";
      case EALREADY: return "AlreadyInProgress";
      case EBADF: return "BadDescriptor";
      case ENOTSOCK: return "NotSocket";
      case ENOBUFS: return "NoBufferSpaceAvailable";
      case ENOMEM: return "OutOfMemory";
      case EMSGSIZE: return "MessageSize";
      case EACCES: return "AccessDenied";
      case EADDRINUSE: return "AddressAlreadyInUse";
      case EADDRNOTAVAIL: return "AddressNotAvailable";
      case EAFNOSUPPORT: return "AddressFamilyNotSupported";
      case EINVAL: return "InvalidArgument";
      case EINTR: return "Interrupted";
      default: break;
    }
  }
  return "SocketError" + std::to_string(ec.value());
}

KvNet::KvNet(std::int32_t id_, KvNetSink* sink) : id(id_), sink_(sink) {}

KvNet::~KvNet() {
  // Only reached when no operation holds the object any more; a socket that
  // was never released is closed quietly.
  if (m_kSocket) {
    std::error_code ignored;
    m_kSocket->close(ignored);
  }
}

bool KvNet::Connect(const std::string& strIP, std::uint16_t uPort, int netType) {
  return Start(strIP, uPort, netType, E_NWS_CONNECTING);
}

bool KvNet::Reconnect(const std::string& strIP, std::uint16_t uPort, int netType) {
  return Start(strIP, uPort, netType, E_NWS_RECONNECTING);
}

bool KvNet::Start(const std::string& strIP, std::uint16_t uPort, int netType, ENetworkState starting) {
  if (m_kSocket) return false;
  auto self = weak_from_this().lock();
  if (!self) {
    Log::Error("KvNet " + std::to_string(id) + ": a connection must be owned by a std::shared_ptr");
    return false;
  }
  if (netType != kAddressFamilyIPv4 && netType != kAddressFamilyIPv6) {
    Log::Error(fmt::format("Connect: unsupported address family {0}", netType));
    return false;
  }
  const auto protocol = netType == kAddressFamilyIPv4 ? asio::ip::tcp::v4() : asio::ip::tcp::v6();

  std::error_code ec;
  auto socket = std::make_shared<Socket>(NetIoContext(static_cast<std::size_t>(id)));
  socket->open(protocol, ec);
  if (ec) {
    Log::Error(ec.message());
    return false;
  }
  {
    // The socket stays with the object from here on, as a failed address
    // leaves it: a later Connect on this object returns false.
    std::scoped_lock lock(m_kRecvLock, m_kSendLock);
    m_kSocket = socket;
    m_bConnected = false;
  }

  asio::ip::address address = asio::ip::make_address(strIP, ec);
  if (ec) {
    if (LooksNumeric(strIP)) {
      Log::Error(fmt::format("Connect: {0} is not a valid address: {1}", strIP, ec.message()));
      return false;
    }
    // The manager always passes a numeric address; a name is resolved here
    // for other callers, blocking, taking the first answer.
    asio::ip::tcp::resolver resolver(NetIoContext());
    auto results = resolver.resolve(protocol, strIP, std::to_string(uPort), ec);
    if (ec || results.empty()) {
      Log::Error(ec ? ec.message() : "Connect: no address for " + strIP);
      return false;
    }
    address = results.begin()->endpoint().address();
  }

  {
    std::lock_guard lock(m_kStateLock);
    m_eNetState.store(starting, std::memory_order_release);
  }
  m_bSending = false;
  m_iSendCount.store(0, std::memory_order_relaxed);

  std::lock_guard lock(m_kRecvLock);
  m_kARConnect = std::make_shared<AsyncOp>(AsyncOp{socket});
  socket->async_connect(asio::ip::tcp::endpoint(address, uPort),
                        [self, socket](const std::error_code& error) { self->ConnectCallback(socket, error); });
  return true;
}

void KvNet::ConnectCallback(const std::shared_ptr<Socket>& socket, const std::error_code& ec) {
  std::lock_guard lock(m_kRecvLock);
  if (socket != m_kSocket) return;  // released: a late completion changes nothing
  m_kARConnect.reset();
  if (!ec) {
    // Send writes on the caller's thread when no write is in flight; it must
    // never block there. (Completions do not care either way.)
    std::error_code ignored;
    socket->non_blocking(true, ignored);
    m_kRecvContext = std::make_shared<StateObjectForRecvData>();
    m_kRecvContext->socket = socket;
    m_bConnected = true;
    // Logged before the state is published: whoever sees state 4 (the
    // manager's check, a test) finds the line already written.
    Log::Info("****ConnectCallback success ");
    OnConnected(true);
    PostReceive();
  } else {
    Log::Error(ec.message());
    Log::Info("****ConnectCallback failed ");
    OnConnected(false);
  }
}

void KvNet::PostReceive() {
  if (m_bProtocolError.load(std::memory_order_acquire)) return;
  auto context = m_kRecvContext;
  m_kARRecv = context;
  // Starting an asynchronous receive cannot fail synchronously with this
  // socket layer; a failure shows in the completion instead.
  context->socket->async_read_some(
      asio::buffer(context->buffer),
      [self = shared_from_this(), context](const std::error_code& ec, std::size_t n) {
        self->ReceiveCallback(context, ec, n);
      });
}

void KvNet::ReceiveCallback(const std::shared_ptr<StateObjectForRecvData>& context, const std::error_code& ec,
                            std::size_t n) {
  engine::TraceSpan span("network read", "net");
  std::lock_guard lock(m_kRecvLock);
  if (context->socket != m_kSocket) return;
  m_kARRecv.reset();
  if (m_bProtocolError.load(std::memory_order_acquire)) return;

  if (ec && ec != asio::error::eof) {
    if (WouldBlock(ec)) {
      PostReceive();
    } else if (OrdinaryFailure(ec)) {
      Log::Info(fmt::format("***** network recv error:{0}", SocketErrorName(ec)));
      m_bConnected = false;  // the peer or the path is gone
      OnDisconnect(E_NWS_DISCONNECT_RECV_1);
    } else {
      Log::Info(fmt::format("***** network recv error:{0}, exception:{1}", SocketErrorName(ec), ec.message()));
      OnDisconnect(E_SOCKET_DISCONNECT_WATI);
    }
    return;
  }
  if (n == 0) {
    Log::Info("***** network connection closed by peer");
    OnDisconnect(E_NWS_DISCONNECT_RECV_0);
    return;
  }
  const auto size = static_cast<std::int32_t>(n);
  const std::int32_t free = m_kRecvBuf.WriteAvailable();
  if (free < size) {
    Log::Info("***** network recv buffer is full, left buff size : " + std::to_string(free) +
              "  package size : " + std::to_string(size));
    OnDisconnect(E_NWS_DISCONNECT_RECV_0);
    return;
  }
  m_kRecvBuf.Write(context->buffer, 0, size);
  if (sink_) sink_->OnReceived();
  PostReceive();
}

bool KvNet::Send(std::span<const std::uint8_t> kBuf, std::int32_t iOffset, std::int32_t iSize) {
  // The main thread's, as Connect and ReleaseSocket are: the socket cannot
  // change meanwhile.
  if (!SocketConnected()) return false;
  if (iSize < 0 || iOffset < 0 || static_cast<std::size_t>(iOffset) + static_cast<std::size_t>(iSize) > kBuf.size()) {
    Log::Error(fmt::format("Send: {0} bytes from {1} lie outside the {2} bytes given", iSize, iOffset, kBuf.size()));
    return false;
  }
  if (m_kSendBuf.WriteAvailable() < iSize) {
    Log::Info("***** send buffer is full");
    OnDisconnect(E_NWS_DISCONNECT_SEND_0);
    return false;
  }
  m_kSendBuf.Write(kBuf, iOffset, iSize);
  // A write in flight takes these bytes when it completes, with all else
  // queued by then; with none in flight, this thread writes them. (Release:
  // the bytes are in the ring for a holder that finds the role taken as it
  // lets go; acquire: a role let go comes with the ring as its holder left it.)
  if (!m_bSending.exchange(true, std::memory_order_acq_rel)) WriteNow();
  m_iSendCount.store(m_iSendCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  return true;
}

std::int32_t KvNet::TakeQueued(std::int32_t avail) {
  const std::int32_t size = std::min(avail, kSendBufSize);
  m_kSendBuf.TryRead(m_kSendCache, 0, size);  // the holder is the ring's only reader: the bytes are there
  m_iWrites.fetch_add(1, std::memory_order_relaxed);
  return size;
}

void KvNet::WriteNow() {
  const std::int32_t size = TakeQueued(m_kSendBuf.ReadAvailable());
  std::error_code ec;
  const std::size_t n = m_kSocket->write_some(asio::buffer(m_kSendCache.data(), static_cast<std::size_t>(size)), ec);
  if (ec && !WouldBlock(ec)) {
    SendFailed(ec);
    return;
  }
  if (n > 0 && n < static_cast<std::size_t>(size)) m_iPartialSends.fetch_add(1, std::memory_order_relaxed);
  m_kSendBuf.ShiftRead(static_cast<std::int32_t>(n));
  // What the socket did not take goes out asynchronously; with nothing
  // left, the role is let go.
  PostSend();
}

void KvNet::PostSend() {
  std::int32_t avail = m_kSendBuf.ReadAvailable();
  while (avail < 1) {
    // Nothing queued: let go of the role, then look again, for bytes that a
    // Send queued while it still found the role taken. Both exchanges are on
    // one object, so whichever comes second sees what the first one did.
    m_bSending.exchange(false, std::memory_order_acq_rel);
    avail = m_kSendBuf.ReadAvailable();
    if (avail < 1 || m_bSending.exchange(true, std::memory_order_acq_rel)) return;
  }
  const std::int32_t size = TakeQueued(avail);
  auto socket = m_kSocket;
  m_kARSend = socket;
  // The read counter moves only in the completion, by what the socket took.
  socket->async_write_some(
      asio::buffer(m_kSendCache.data(), static_cast<std::size_t>(size)),
      asio::bind_allocator(OperationAllocator<void>(m_kSendMemory),
                           [self = shared_from_this(), socket, size](const std::error_code& ec, std::size_t n) {
                             if (!ec && n > 0 && n < static_cast<std::size_t>(size))
                               self->m_iPartialSends.fetch_add(1, std::memory_order_relaxed);
                             self->SendCallback(socket, ec, n);
                           }));
}

void KvNet::SendCallback(const std::shared_ptr<Socket>& socket, const std::error_code& ec, std::size_t n) {
  std::lock_guard lock(m_kSendLock);
  if (socket != m_kSocket) return;
  m_kARSend.reset();
  if (ec) {
    if (WouldBlock(ec))
      PostSend();
    else
      SendFailed(ec);
    return;
  }
  if (n == 0) {
    Log::Info(fmt::format("***** network send error:{0}", SocketErrorName(ec)));
    OnDisconnect(E_NWS_DISCONNECT_SEND_0);
    return;
  }
  m_kSendBuf.ShiftRead(static_cast<std::int32_t>(n));
  PostSend();
}

void KvNet::SendFailed(const std::error_code& ec) {
  // The send side has ended: later sends only fill the ring, as they do
  // behind a send that never completes, until the socket is released.
  m_bSending = true;
  if (OrdinaryFailure(ec)) {
    Log::Info(fmt::format("***** network send error:{0}", SocketErrorName(ec)));
    m_bConnected = false;  // the peer or the path is gone
  }
  OnDisconnect(E_NWS_DISCONNECT_SEND_1);
}

bool KvNet::Disconnect() {
  ReleaseSocket();
  return true;
}

void KvNet::ReleaseSocket() {
  {
    std::scoped_lock lock(m_kRecvLock, m_kSendLock);
    std::error_code ec;
    for (Socket* pending : {m_kARConnect ? m_kARConnect->socket.get() : nullptr,
                            m_kARRecv ? m_kARRecv->socket.get() : nullptr,
                            m_kARSend.get()})
      if (pending) pending->cancel(ec);
    m_kARConnect.reset();
    m_kARRecv.reset();
    m_kRecvContext.reset();
    m_kARSend.reset();

    if (m_kSocket) {
      if (SocketConnected()) {
        m_kSocket->shutdown(Socket::shutdown_both, ec);
        if (ec) Log::Error(ec.message());
        m_kSocket->close(ec);
        m_kSocket.reset();
        Log::Debug("**** close socket");
      } else {
        m_kSocket->close(ec);
        m_kSocket.reset();
      }
    }
    m_bConnected = false;
    {
      std::lock_guard state(m_kStateLock);
      m_eNetState.store(E_NWS_UNAVAILABLE, std::memory_order_release);
    }
    // The receive ring's consumer is the sink's parser, which may run on
    // another connection's completion thread; reset it only under its lock.
    if (sink_)
      sink_->ResetReceiveRing(m_kRecvBuf);
    else
      m_kRecvBuf.Reset();
    m_kSendBuf.Reset();
  }
  Log::Info("ReleaseSocket");
}

bool KvNet::SocketConnected() const { return m_kSocket && m_bConnected.load(std::memory_order_acquire); }

bool KvNet::IsConnected() const {
  std::lock_guard lock(m_kSendLock);
  return SocketConnected();
}

void KvNet::SetSocketSendNoDelay(bool nodelay) {
  std::lock_guard lock(m_kSendLock);
  if (!m_kSocket) return;
  std::error_code ec;
  m_kSocket->set_option(asio::ip::tcp::no_delay(nodelay), ec);
  if (ec) Log::Error(ec.message());
}

void KvNet::SetSocketSendBufferSize(std::int32_t bytes) {
  std::lock_guard lock(m_kSendLock);
  if (!m_kSocket) return;
  std::error_code ec;
  m_kSocket->set_option(asio::socket_base::send_buffer_size(bytes), ec);
  if (ec) Log::Error(ec.message());
}

bool KvNet::UnnormalState() const {
  std::lock_guard lock(m_kStateLock);
  return m_eNetState.load(std::memory_order_acquire) > E_NWS_CONNECTED;
}

void KvNet::RegisterNetStateLister(DNetStateCallBack callback) { m_dStateCallBack.push_back(callback); }

void KvNet::UnRegisterNetStateLister(DNetStateCallBack callback) {
  auto it = std::find(m_dStateCallBack.begin(), m_dStateCallBack.end(), callback);
  if (it != m_dStateCallBack.end()) m_dStateCallBack.erase(it);
}

void KvNet::CallBackNetState(ENetworkState eState) {
  // A copy: a listener may register or remove listeners.
  auto listeners = m_dStateCallBack;
  for (auto& listener : listeners) listener(eState);
}

void KvNet::OnConnected(bool success) {
  std::lock_guard lock(m_kStateLock);
  m_eNetState.store(success ? E_NWS_CONNECTED : E_NWS_CONNECTED_FAILED, std::memory_order_release);
}

void KvNet::OnDisconnect(ENetworkState state) {
  std::lock_guard lock(m_kStateLock);
  const ENetworkState current = m_eNetState.load(std::memory_order_acquire);
  if (current == E_NWS_CONNECTING || current == E_NWS_RECONNECTING) return;
  // Logged before the state is published: whoever sees the state finds the line.
  Log::Info(fmt::format("##### OnDisconnect state:{0}, id:{1}", ENetworkStateName(state), id));
  m_eNetState.store(state, std::memory_order_release);
}

void KvNet::OnProtocolError() {
  m_bProtocolError.store(true, std::memory_order_release);
  OnDisconnect(E_NWS_DISCONNECT_RECV_1);
}

}  // namespace KvCore
