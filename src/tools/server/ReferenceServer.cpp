#include "tools/server/ReferenceServer.h"

#include <asio.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "codec/Chlxor.h"
#include "engine/core/ByteOrder.h"
#include "net/Frame.h"
#include "tools/server/TcpListener.h"

namespace Holmfast {

namespace {

// A read takes up to this much: a frame of the largest size fits whole.
constexpr std::size_t kReadSize = 65536;

// clear() alone keeps the memory.
template <typename T>
void GiveBack(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

}  // namespace

struct ReferenceServer::Impl : std::enable_shared_from_this<Impl> {
  struct Session;

  explicit Impl(Options o) : options(std::move(o)) {}

  Options options;
  Handler handler;
  LogSink log;
  CloseHandler closeHandler;

  asio::io_context io;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard;
  TcpListener listener{io, [this](const std::string& line) { Warn(line); },
                       [this](const std::string& line) { Log("{0}", line); }};
  std::thread thread;
  std::atomic<std::uint16_t> port{0};
  // Written by Start and Stop; read by every public operation, on any thread
  // (SendTo also on the server's own, from a close handler during Stop).
  std::atomic<bool> started{false};

  // Server thread only.
  std::map<int, std::shared_ptr<Session>> sessions;
  int nextSession = 1;
  std::mt19937 random;
  bool paused = false;
  // Every read lands in `received`; the answers to it are gathered in
  // `answers` and written from there at once. A connection keeps bytes in
  // buffers of its own only while they wait (the start of a frame, answers
  // the socket has not taken yet), so an idle one holds none. `message` is
  // the message being answered, `frame` each answer's frame.
  std::vector<std::uint8_t> received = std::vector<std::uint8_t>(kReadSize);
  std::vector<std::uint8_t> answers;
  Message message;
  std::vector<std::uint8_t> frame;

  std::atomic<std::size_t> open{0};
  std::atomic<std::size_t> accepted{0};
  std::atomic<std::uint64_t> frames{0};
  std::atomic<std::uint64_t> framesSent{0};
  std::atomic<std::uint64_t> bytes{0};
  std::atomic<std::uint64_t> protocolErrors{0};
  std::atomic<std::size_t> buffered{0};
  mutable std::mutex rawLock;
  std::vector<std::uint8_t> raw;

  // Formatted only when verbose: there is a line per frame.
  template <typename... Args>
  void Log(fmt::format_string<Args...> text, Args&&... args) {
    if (options.verbose && log) log(fmt::format(text, std::forward<Args>(args)...));
  }
  // Trouble of the server itself, verbose or not.
  void Warn(const std::string& line) {
    if (log) log(line);
  }
  void Accept(asio::ip::tcp::socket socket);
};

// One client connection. It waits for bytes without a buffer, reads what has
// come, cuts every complete frame and writes all their answers at once, and
// reads again only when every answer is written: a slow server (delay) is a
// slow reader too, which is what pushes back on the client's sends.
//
// The socket is non-blocking: a read or a write is tried at once, and only
// what cannot be done at once waits for the socket. A wait for bytes starts
// only after a read in the same handler found the socket empty (or took less
// than it could), so no readiness goes unheard between them.
struct ReferenceServer::Impl::Session : std::enable_shared_from_this<Session> {
  Session(Impl& s, asio::ip::tcp::socket sock, int n)
      : server(s), socket(std::move(sock)), timer(s.io), closeDeadline(s.io), id(n) {}

  Impl& server;
  asio::ip::tcp::socket socket;
  asio::steady_timer timer;
  asio::steady_timer closeDeadline;  // a close decided on is a reset by then
  const int id;
  std::vector<std::uint8_t> partial;  // the start of a frame whose rest has not come yet
  std::vector<std::uint8_t> queued;   // to write after the write in progress
  std::vector<std::uint8_t> sending;  // what the write in progress sends
  // With pieces or a delay every frame (or piece) is a write of its own: the
  // lengths of the writes in `queued`, in order.
  std::vector<std::size_t> writes;
  std::size_t counted = 0;  // what the buffers above hold, as added to server.buffered
  std::uint32_t frames = 0;
  bool waiting = false;       // for the socket to become readable
  bool writing = false;       // a write, or the delay before it, is in progress
  bool closePending = false;  // close once the queued answers are written
  bool resetPending = false;  // ... and then with a reset
  bool closing = false;       // the close deadline runs
  bool draining = false;      // orderly close: our side is shut, waiting for the peer's
  bool closed = false;

  bool Paced() const { return server.options.pieces > 0 || server.options.delayMs > 0; }

  // Reads once nothing is left to write (closing: until the client closes),
  // or carries out a close decided on. `drained`: a read in this same
  // handler took everything the socket had, so a wait can start at once.
  void Continue(bool drained = false) {
    if (closed || waiting) return;
    if (!draining) {
      if (writing || !queued.empty()) return;  // the write's end comes back here
      if (closePending) {
        Close(resetPending);
        return;
      }
      if (server.paused) return;
    }
    if (drained)
      Wait();
    else
      Receive();
  }

  void Wait() {
    waiting = true;
    socket.async_wait(asio::ip::tcp::socket::wait_read, [self = shared_from_this()](const std::error_code&) {
      self->waiting = false;
      self->Continue();  // a failure is the read's to report
    });
  }

  void Receive() {
    std::error_code ec;
    const std::size_t n = socket.read_some(asio::buffer(server.received), ec);
    if (ec == asio::error::would_block) {
      Wait();
      return;
    }
    if (ec) {
      if (draining) {
        Finish();
        return;
      }
      server.Log("connection {0}: {1}", id, ec == asio::error::eof ? "closed by the client" : ec.message());
      Close(false);
      return;
    }
    if (!draining) {  // while closing, what the client still sends is dropped
      Take(std::span(server.received).first(n));
      Flush();
    }
    // A full read may have left bytes behind, of which no readiness will
    // tell: read again, after the other connections' turn.
    if (n == server.received.size())
      asio::post(server.io, [self = shared_from_this()] { self->Continue(); });
    else
      Continue(true);
    Count();
  }

  // Cuts every complete frame out of what has come so far and answers each;
  // the start of a frame still incomplete waits in `partial`.
  void Take(std::span<const std::uint8_t> bytes) {
    server.bytes += bytes.size();
    if (server.options.keepRaw) {
      std::lock_guard lock(server.rawLock);
      server.raw.insert(server.raw.end(), bytes.begin(), bytes.end());
    }
    const bool waited = !partial.empty();
    if (waited) {
      partial.insert(partial.end(), bytes.begin(), bytes.end());
      bytes = partial;
    }
    const std::size_t cut = CutFrames(bytes);
    if (closePending || cut == bytes.size())
      GiveBack(partial);  // frames after the last answered one are never answered
    else if (waited)
      partial.erase(partial.begin(), partial.begin() + static_cast<std::ptrdiff_t>(cut));
    else
      partial.assign(bytes.begin() + static_cast<std::ptrdiff_t>(cut), bytes.end());
  }

  // Answers the complete frames at the start of `bytes`; how many bytes they took.
  std::size_t CutFrames(std::span<const std::uint8_t> bytes) {
    std::size_t at = 0;
    while (!closePending && bytes.size() - at >= Frame::kHeaderSize) {
      const std::uint8_t* head = bytes.data() + at;
      const std::int32_t length = engine::LoadLittle<std::uint16_t>(head + 2);
      if (length < Frame::kHeaderSize) {
        ++server.protocolErrors;
        server.Log("connection {0}: frame length {1} is shorter than its header; closing", id, length);
        CloseWhenWritten(false);  // the answers to the frames before it still go out
        break;
      }
      if (static_cast<std::size_t>(length) > bytes.size() - at) break;
      Message& message = server.message;
      message.id = engine::LoadLittle<std::uint16_t>(head + 4);
      message.body.assign(head + Frame::kHeaderSize, head + length);
      Chlxor::DecodeAll(message.body);
      at += static_cast<std::size_t>(length);
      Answer(message);
    }
    return at;
  }

  void Answer(const Message& message) {
    ++frames;
    ++server.frames;
    server.Log("connection {0}: frame {1}, id {2}, {3} body bytes", id, frames, message.id, message.body.size());
    if (server.handler) {
      for (const auto& answer : server.handler(id, message)) QueueAnswer(answer);
    } else {
      QueueAnswer(message);
    }
    if (server.options.closeAfter && frames >= server.options.closeAfter) CloseWhenWritten(server.options.reset);
  }

  // Bytes for the client after everything before them, from outside a read
  // (raw bytes, a message to this client): written at once if the socket
  // takes them.
  void Send(std::span<const std::uint8_t> bytes) {
    Queue(bytes, false);
    Flush();
    Count();
  }

  void QueueAnswer(const Message& message) {
    CountFrame();
    Frame::Make(message.id, message.body, server.frame);
    Queue(server.frame, true);
  }

  // A message for this client from outside its answers (SendTo).
  void SendFrame(std::span<const std::uint8_t> frame) {
    CountFrame();
    Send(frame);
  }

  // Counts a frame for this client, unless it is dropped as Queue drops it.
  void CountFrame() {
    if (!closed && !draining) ++server.framesSent;
  }

  // Appends bytes to write after everything before them. While nothing else
  // waits to be written they gather in the server's `answers`, for Flush to
  // write at once; otherwise, and when every write is paced, behind this
  // connection's own queue. With pieces, `inPieces` bytes are cut into
  // writes of 1..pieces bytes.
  void Queue(std::span<const std::uint8_t> bytes, bool inPieces) {
    if (closed || draining) return;
    if (!Paced() && !writing && queued.empty()) {
      server.answers.insert(server.answers.end(), bytes.begin(), bytes.end());
      return;
    }
    queued.insert(queued.end(), bytes.begin(), bytes.end());
    if (!Paced()) return;
    const std::uint32_t pieces = server.options.pieces;
    if (pieces == 0 || !inPieces || bytes.size() <= 1) {
      writes.push_back(bytes.size());
      return;
    }
    std::uniform_int_distribution<std::size_t> size(1, pieces);
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t n = std::min(size(server.random), bytes.size() - at);
      writes.push_back(n);
      at += n;
    }
  }

  // Writes the gathered answers as far as the socket takes them now; the
  // rest waits in this connection's queue for the socket to take it.
  void Flush() {
    std::vector<std::uint8_t>& answers = server.answers;
    if (!answers.empty()) {
      std::error_code ec;
      const std::size_t n = socket.write_some(asio::buffer(answers), ec);
      if (ec && ec != asio::error::would_block) {
        answers.clear();
        server.Log("connection {0}: write failed: {1}", id, ec.message());
        Close(false);
        return;
      }
      queued.assign(answers.begin() + static_cast<std::ptrdiff_t>(n), answers.end());
      answers.clear();
      if (answers.capacity() > kReadSize) GiveBack(answers);  // a flood's worth is not kept
    }
    Pump();
  }

  void Pump() {
    if (writing || queued.empty() || closed || draining) return;
    writing = true;
    if (server.options.delayMs > 0) {
      timer.expires_after(std::chrono::milliseconds(server.options.delayMs));
      timer.async_wait([self = shared_from_this()](const std::error_code& ec) {
        if (ec || self->closed || self->draining) {
          self->writing = false;
          return;
        }
        self->Write();
      });
    } else {
      Write();
    }
  }

  // Everything queued in one write, unless every write is to be a piece of
  // its own or come after a pause. Appending meanwhile moves nothing the
  // write reads: `sending` is its own.
  void Write() {
    if (Paced()) {
      const auto n = static_cast<std::ptrdiff_t>(writes.front());
      writes.erase(writes.begin());
      sending.assign(queued.begin(), queued.begin() + n);
      queued.erase(queued.begin(), queued.begin() + n);
      if (queued.empty()) {
        GiveBack(queued);
        GiveBack(writes);
      }
    } else {
      sending.swap(queued);
    }
    asio::async_write(socket, asio::buffer(sending), [self = shared_from_this()](const std::error_code& ec, std::size_t) {
      self->writing = false;
      GiveBack(self->sending);
      if (!self->closed && !self->draining) {
        if (ec) {
          self->server.Log("connection {0}: write failed: {1}", self->id, ec.message());
          self->Close(false);
        } else {
          self->Pump();
          self->Continue();
        }
      }
      self->Count();
    });
  }

  void CloseWhenWritten(bool reset) {
    closePending = true;
    resetPending = reset;
    CloseWithin();
  }

  // A client that reads no answer, or never closes its side, cannot hold a
  // closing connection open: at the deadline it is reset.
  void CloseWithin() {
    if (closing) return;
    closing = true;
    closeDeadline.expires_after(std::chrono::milliseconds(server.options.closeWithinMs));
    closeDeadline.async_wait([self = shared_from_this()](const std::error_code& ec) {
      if (ec || self->closed) return;
      self->server.Log("connection {0}: not closed within {1} ms; resetting", self->id,
                       self->server.options.closeWithinMs);
      self->Close(true);
    });
  }

  // Orderly: shut our side, then read until the client closes, so unread
  // bytes never turn the close into a reset. With `reset`: abort at once.
  void Close(bool reset) {
    if (closed) return;
    std::error_code ec;
    if (reset) {
      socket.set_option(asio::socket_base::linger(true, 0), ec);
      Finish();
      return;
    }
    if (draining) {
      Finish();
      return;
    }
    draining = true;
    CloseWithin();
    // Unsent answers go, except those whose write is in progress.
    GiveBack(queued);
    GiveBack(writes);
    GiveBack(partial);
    timer.cancel();
    socket.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    if (ec) {
      Finish();
      return;
    }
    Count();
    Continue();
  }

  void Finish() {
    if (closed) return;
    closed = true;
    std::error_code ec;
    timer.cancel();
    closeDeadline.cancel();
    socket.close(ec);
    // `sending` is the aborted write's until its end gives it back.
    GiveBack(partial);
    GiveBack(queued);
    GiveBack(writes);
    Count();
    server.Log("connection {0}: closed after {1} frames", id, frames);
    --server.open;
    server.sessions.erase(id);
    if (server.closeHandler) server.closeHandler(id);
  }

  // Keeps server.buffered at what the connections' buffers hold.
  void Count() {
    const std::size_t now = partial.capacity() + queued.capacity() + sending.capacity() +
                            writes.capacity() * sizeof(std::size_t);
    if (now >= counted)
      server.buffered += now - counted;
    else
      server.buffered -= counted - now;
    counted = now;
  }
};

void ReferenceServer::Impl::Accept(asio::ip::tcp::socket socket) {
  std::error_code ignored;
  socket.set_option(asio::ip::tcp::no_delay(true), ignored);
  socket.non_blocking(true, ignored);
  const int n = nextSession++;
  auto session = std::make_shared<Session>(*this, std::move(socket), n);
  sessions[n] = session;
  ++accepted;
  ++open;
  Log("connection {0}: accepted", n);
  session->Continue();  // bytes may be there already
}

ReferenceServer::ReferenceServer() : ReferenceServer(Options{}) {}

ReferenceServer::ReferenceServer(Options options) : impl_(std::make_shared<Impl>(std::move(options))) {
  impl_->random.seed(impl_->options.seed);
}

ReferenceServer::~ReferenceServer() { Stop(); }

void ReferenceServer::SetHandler(Handler handler) { impl_->handler = std::move(handler); }
void ReferenceServer::SetLog(LogSink sink) { impl_->log = std::move(sink); }
void ReferenceServer::SetCloseHandler(CloseHandler handler) { impl_->closeHandler = std::move(handler); }
const ReferenceServer::Options& ReferenceServer::options() const { return impl_->options; }

bool ReferenceServer::Start(std::string* error) {
  if (impl_->started) {
    if (error) *error = "the server is running already";
    return false;
  }
  if (!impl_->listener.Open(impl_->options.bind, impl_->options.port, error)) return false;
  impl_->port = impl_->listener.port();
  impl_->started = true;
  impl_->guard.emplace(asio::make_work_guard(impl_->io));
  impl_->listener.Accept([impl = impl_.get()](asio::ip::tcp::socket socket) { impl->Accept(std::move(socket)); });
  impl_->thread = std::thread([impl = impl_] { impl->io.run(); });
  return true;
}

void ReferenceServer::Stop() {
  if (!impl_->started.exchange(false)) return;
  asio::post(impl_->io, [impl = impl_] {
    impl->listener.Close();
    auto sessions = impl->sessions;
    for (auto& [n, session] : sessions) session->Finish();
  });
  impl_->guard.reset();
  impl_->thread.join();
}

std::uint16_t ReferenceServer::port() const { return impl_->port; }

void ReferenceServer::SendRawToAll(std::vector<std::uint8_t> bytes) {
  if (!impl_->started) return;  // nothing would run it
  asio::post(impl_->io, [impl = impl_, bytes = std::move(bytes)] {
    auto sessions = impl->sessions;  // a failed write closes its connection
    for (auto& [n, session] : sessions) session->Send(bytes);
  });
}

void ReferenceServer::SendTo(int connection, const Message& message) {
  if (!impl_->started) return;  // nothing would run it
  asio::post(impl_->io, [impl = impl_, connection, frame = MakeFrame(message.id, message.body)]() mutable {
    auto it = impl->sessions.find(connection);
    if (it != impl->sessions.end()) it->second->SendFrame(frame);
  });
}

void ReferenceServer::CloseAll(bool reset) {
  if (!impl_->started) return;  // nothing would run it
  asio::post(impl_->io, [impl = impl_, reset] {
    auto sessions = impl->sessions;
    for (auto& [n, session] : sessions) session->Close(reset);
  });
}

void ReferenceServer::PauseReading(bool paused) {
  if (!impl_->started) return;  // nothing would run it
  asio::post(impl_->io, [impl = impl_, paused] {
    impl->paused = paused;
    auto sessions = impl->sessions;
    for (auto& [n, session] : sessions) session->Continue();
  });
}

std::size_t ReferenceServer::OpenConnections() const { return impl_->open; }
std::size_t ReferenceServer::AcceptedConnections() const { return impl_->accepted; }
std::uint64_t ReferenceServer::FramesReceived() const { return impl_->frames; }
std::uint64_t ReferenceServer::FramesSent() const { return impl_->framesSent; }
std::uint64_t ReferenceServer::BytesReceived() const { return impl_->bytes; }
std::uint64_t ReferenceServer::ProtocolErrors() const { return impl_->protocolErrors; }
std::size_t ReferenceServer::BufferedBytes() const { return impl_->buffered; }

std::vector<std::uint8_t> ReferenceServer::RawReceived() const {
  std::lock_guard lock(impl_->rawLock);
  return impl_->raw;
}

std::vector<std::uint8_t> ReferenceServer::MakeFrame(std::uint16_t id, std::span<const std::uint8_t> body) {
  return Frame::Make(id, body);
}

}  // namespace Holmfast
