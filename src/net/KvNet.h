#pragma once
// One TCP connection attempt and, when it succeeds, the connection itself:
// a socket, a 64 KiB receive ring, a 16 KiB send ring, asynchronous connect,
// receive and send, and a state that the manager polls once per second.
//
// KvNet never calls scripts and never notifies anyone by itself: completion
// handlers only change the state. Received blocks are written into the
// receive ring and handed to the owner's sink on the completing thread.
//
// Threads. The main thread calls Connect, Reconnect, Send, Disconnect,
// ReleaseSocket and the listener operations. Completions run on a small pool
// of I/O threads shared by every connection of the process, all of one
// connection's on the same thread.
//
// Sending. Send puts the bytes into the send ring; whoever holds m_bSending
// (the sender's role) moves the ring into the socket, one write of all that
// is queued at a time. When nobody holds it, Send takes it and writes to the
// non-blocking socket itself, on the caller's thread: a message then costs
// one system call and no thread hand-over. What the socket does not take at
// once goes out in an asynchronous write, and the messages queued while it
// is in flight go out together in the next one, which its completion starts.
// Send takes no lock and allocates nothing: the role changes hands through
// atomic exchanges, and the one outstanding write lives in memory the
// connection keeps.
//
// Three locks:
//   recv   the receive side (connect and receive completions, their posts)
//   send   send completions and their posts, against ReleaseSocket
//   state  the state in OnConnected, OnDisconnect and UnnormalState
// ReleaseSocket takes recv and send, so a completion that runs after it (or
// waits for it) sees that its socket is gone and does nothing at all. The
// order is recv, send, the sink's lock, the state lock. The socket itself
// changes only on the main thread (Connect, ReleaseSocket), under both.
//
// A KvNet must be owned by a std::shared_ptr: every outstanding operation
// holds one, so the object lives until its last completion has run.
#include <asio.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "net/KvNetSink.h"
#include "net/KvStreamBuffer.h"

namespace KvCore {

// The connection state; scripts read and set it by number.
enum ENetworkState : std::int32_t {
  E_NWS_UNAVAILABLE = 0,         // no usable socket (set when the socket is released)
  E_NWS_CONNECTING = 1,          // first connect in progress
  E_NWS_RECONNECTING = 2,        // reconnect attempt in progress
  E_SOCKET_DISCONNECT_WATI = 3,  // a receive failed unexpectedly; scripts decide
  E_NWS_CONNECTED = 4,
  E_NWS_CONNECTED_FAILED = 5,    // the connect attempt failed
  E_NWS_DISCONNECT_RECV_0 = 6,   // peer closed, or no room in the receive ring
  E_NWS_DISCONNECT_RECV_1 = 7,   // receive failed with an error, or a malformed frame
  E_NWS_DISCONNECT_SEND_0 = 8,   // no room in the send ring, or a send of 0 bytes
  E_NWS_DISCONNECT_SEND_1 = 9,   // a send failed
  E_NWS_DISCONNECT_TIMEOUT = 10, // set only by scripts
  E_NWS_MAX = 11,                // number of values; never a state
};

// "E_NWS_CONNECTED", ...; the number for a value outside 0..11.
std::string ENetworkStateName(std::int32_t state);

// Address families as the manager passes them.
inline constexpr int kAddressFamilyIPv4 = 2;   // InterNetwork
inline constexpr int kAddressFamilyIPv6 = 23;  // InterNetworkV6

// A state listener: an object and one of its methods taking the state. Two
// listeners are equal when both the object and the method are the same, so
// a listener can be removed with a value made the same way as the one added.
class DNetStateCallBack {
 public:
  template <auto Method, class T>
  static DNetStateCallBack Bind(T* target) {
    DNetStateCallBack cb;
    cb.target_ = target;
    cb.invoke_ = [](void* t, ENetworkState s) { (static_cast<T*>(t)->*Method)(s); };
    return cb;
  }
  void operator()(ENetworkState state) const { invoke_(target_, state); }
  bool operator==(const DNetStateCallBack& other) const {
    return target_ == other.target_ && invoke_ == other.invoke_;
  }

 private:
  void* target_ = nullptr;
  void (*invoke_)(void*, ENetworkState) = nullptr;
};

// The context of the receives on one socket: the buffer they read into (one
// receive is outstanding at a time, so each reuses it) and the socket (a
// completion for any other socket is a late one).
struct StateObjectForRecvData {
  static constexpr int BufferSize = 4096;
  std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(BufferSize);
  std::shared_ptr<asio::ip::tcp::socket> socket;
};

// Memory for an operation of which at most one is outstanding (a
// connection's send), so that starting it allocates nothing, whichever
// thread starts it. A request that does not fit, or comes while the slot is
// taken, goes to the heap.
class OperationMemory {
 public:
  void* Allocate(std::size_t size);
  void Deallocate(void* p);

 private:
  alignas(std::max_align_t) unsigned char storage_[512];
  bool used_ = false;  // handed between threads by the socket layer's own ordering
};

class KvNet : public std::enable_shared_from_this<KvNet> {
 public:
  static constexpr std::int32_t kRecvBufSize = 65536;
  static constexpr std::int32_t kSendBufSize = 16384;
  static constexpr std::size_t kIoThreads = 2;

  // `sink` may be null: received bytes then stay in the receive ring.
  KvNet(std::int32_t id, KvNetSink* sink);
  ~KvNet();
  KvNet(const KvNet&) = delete;
  KvNet& operator=(const KvNet&) = delete;

  // Starts the first connect (state 1) or a reconnect attempt (state 2).
  // False, changing nothing, when the object already has a socket; false
  // with an error log when the address or socket cannot be made.
  bool Connect(const std::string& strIP, std::uint16_t uPort, int netType);
  bool Reconnect(const std::string& strIP, std::uint16_t uPort, int netType);

  // Queues iSize bytes of kBuf from iOffset. False when not connected, or
  // (with state 8 and "***** send buffer is full") when the send ring has no
  // room for all of them; then nothing is queued.
  bool Send(std::span<const std::uint8_t> kBuf, std::int32_t iOffset, std::int32_t iSize);
  // ReleaseSocket; always true.
  bool Disconnect();
  // Cancels every outstanding operation, closes the socket, state 0, empties
  // both rings. Completions that come later change nothing.
  void ReleaseSocket();

  bool IsConnected() const;
  ENetworkState State() const { return m_eNetState.load(std::memory_order_acquire); }
  std::uint32_t GetSendCount() const { return m_iSendCount.load(std::memory_order_relaxed); }
  KvStreamBuffer& GetRecvBuffer() { return m_kRecvBuf; }
  KvStreamBuffer& GetSendBuffer() { return m_kSendBuf; }
  // The TCP no-delay option, when a socket exists. The host never calls it.
  void SetSocketSendNoDelay(bool nodelay);
  // The socket's kernel send buffer, when a socket exists (tuning; a small
  // one makes the socket take sends in parts). The host never calls it.
  void SetSocketSendBufferSize(std::int32_t bytes);
  // Under the state lock: state > E_NWS_CONNECTED.
  bool UnnormalState() const;

  // Listeners run on the main thread, in registration order.
  void RegisterNetStateLister(DNetStateCallBack callback);
  void UnRegisterNetStateLister(DNetStateCallBack callback);
  void CallBackNetState(ENetworkState eState);

  void OnConnected(bool success);
  // Sets the state (and logs it) unless a connect is in progress (1 or 2).
  void OnDisconnect(ENetworkState state);
  // The frame parser found a frame it cannot cut: state 7, and nothing more
  // is read into or parsed from this connection's receive ring.
  void OnProtocolError();
  bool ProtocolFailed() const { return m_bProtocolError.load(std::memory_order_acquire); }

  // Socket writes started, and those the socket took only in part, so far;
  // for the debug view and tests.
  std::uint32_t WriteCount() const { return m_iWrites.load(std::memory_order_relaxed); }
  std::uint32_t PartialSendCount() const { return m_iPartialSends.load(std::memory_order_relaxed); }

  // Used only in log text.
  const std::int32_t id;

 private:
  using Socket = asio::ip::tcp::socket;
  // The handle of an outstanding connect or send.
  struct AsyncOp {
    std::shared_ptr<Socket> socket;
  };

  bool Start(const std::string& strIP, std::uint16_t uPort, int netType, ENetworkState starting);
  // Under the recv lock.
  void PostReceive();
  // By the holder of the sender's role: writes what the send ring holds, or
  // hands the role back when it holds nothing. WriteNow on the main thread,
  // straight to the socket; PostSend asynchronously.
  void WriteNow();
  void PostSend();
  // Copies up to a write's worth of the `avail` queued bytes into
  // m_kSendCache, counts the write and returns how many.
  std::int32_t TakeQueued(std::int32_t avail);
  void ConnectCallback(const std::shared_ptr<Socket>& socket, const std::error_code& ec);
  void ReceiveCallback(const std::shared_ptr<StateObjectForRecvData>& context, const std::error_code& ec,
                       std::size_t n);
  void SendCallback(const std::shared_ptr<Socket>& socket, const std::error_code& ec, std::size_t n);
  // By the holder of the sender's role: a write failed with `ec`.
  void SendFailed(const std::error_code& ec);
  // Under the recv or send lock: the connect completed on the current
  // socket and no receive or send has found the connection gone since.
  bool SocketConnected() const;

  KvNetSink* const sink_;
  std::shared_ptr<Socket> m_kSocket;
  std::atomic<ENetworkState> m_eNetState{E_NWS_UNAVAILABLE};
  std::shared_ptr<AsyncOp> m_kARConnect;
  std::shared_ptr<StateObjectForRecvData> m_kRecvContext;  // made when the connect completes
  std::shared_ptr<StateObjectForRecvData> m_kARRecv;       // while a receive is outstanding
  std::shared_ptr<Socket> m_kARSend;  // the socket of the outstanding send
  std::vector<DNetStateCallBack> m_dStateCallBack;
  KvStreamBuffer m_kRecvBuf{kRecvBufSize};
  KvStreamBuffer m_kSendBuf{kSendBufSize};
  std::vector<std::uint8_t> m_kSendCache = std::vector<std::uint8_t>(kSendBufSize);
  std::atomic<bool> m_bSending{false};  // the sender's role
  OperationMemory m_kSendMemory;
  std::atomic<std::uint32_t> m_iSendCount{0};

  std::atomic<bool> m_bConnected{false};  // see SocketConnected
  std::atomic<bool> m_bProtocolError{false};
  std::atomic<std::uint32_t> m_iWrites{0};
  std::atomic<std::uint32_t> m_iPartialSends{0};
  mutable std::mutex m_kRecvLock;
  mutable std::mutex m_kSendLock;
  mutable std::mutex m_kStateLock;
};

// The I/O threads behind every connection, started on first use; each runs
// a context of its own, `thread` picks one (any number, taken modulo
// kIoThreads). Everything of one connection runs on one thread: its
// connection number picks it. Other socket users of the host (the UDP log
// channel, name resolution) use the first.
asio::io_context& NetIoContext(std::size_t thread = 0);

// A short name for a socket error ("ConnectionReset", "TimedOut", ...).
std::string SocketErrorName(const std::error_code& ec);

}  // namespace KvCore
