#include "tools/server/ReferenceServer.h"

#include <asio.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "net/Frame.h"
#include "net/KvStreamBuffer.h"
#include "tools/server/TcpListener.h"

namespace Holmfast {

struct ReferenceServer::Impl : std::enable_shared_from_this<Impl> {
  struct Session;

  explicit Impl(Options o) : options(std::move(o)) {}

  Options options;
  Handler handler;
  LogSink log;
  CloseHandler closeHandler;

  asio::io_context io;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard;
  TcpListener listener{io, [this](const std::string& line) { Warn(line); }, [this](const std::string& line) { Log(line); }};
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

  std::atomic<std::size_t> open{0};
  std::atomic<std::size_t> accepted{0};
  std::atomic<std::uint64_t> frames{0};
  std::atomic<std::uint64_t> bytes{0};
  std::atomic<std::uint64_t> protocolErrors{0};
  mutable std::mutex rawLock;
  std::vector<std::uint8_t> raw;

  void Log(const std::string& line) {
    if (options.verbose && log) log(line);
  }
  // Trouble of the server itself, verbose or not.
  void Warn(const std::string& line) {
    if (log) log(line);
  }
  void Accept(asio::ip::tcp::socket socket);
};

// One client connection. Reads, cuts frames, answers, and reads again only
// when every answer is written: a slow server (delay) is a slow reader too,
// which is what pushes back on the client's sends.
struct ReferenceServer::Impl::Session : std::enable_shared_from_this<Session> {
  Session(Impl& s, asio::ip::tcp::socket sock, int n)
      : server(s), socket(std::move(sock)), timer(s.io), closeDeadline(s.io), id(n) {}

  Impl& server;
  asio::ip::tcp::socket socket;
  asio::steady_timer timer;
  asio::steady_timer closeDeadline;  // a close decided on is a reset by then
  const int id;
  KvCore::KvStreamBuffer in{65536};  // as large as the client's
  std::array<std::uint8_t, 16384> buffer{};
  std::deque<std::vector<std::uint8_t>> out;
  std::size_t inFlight = 0;  // entries of `out` the write in progress sends
  std::uint32_t frames = 0;
  bool reading = false;
  bool writing = false;
  bool closePending = false;  // close once the queued answers are written
  bool resetPending = false;  // ... and then with a reset
  bool closing = false;       // the close deadline runs
  bool draining = false;      // orderly close: our side is shut, waiting for the peer's
  bool closed = false;

  void Continue() {
    if (closed || draining) return;
    if (!out.empty() || writing) return;
    if (closePending) {
      Close(resetPending);
      return;
    }
    if (!reading && !server.paused) Read();
  }

  void Read() {
    reading = true;
    // Never more than `in` has room for. A cut leaves at most part of one
    // frame in it, so there is always some.
    const auto room = std::min(buffer.size(), static_cast<std::size_t>(in.WriteAvailable()));
    socket.async_read_some(asio::buffer(buffer.data(), room),
                           [self = shared_from_this()](const std::error_code& ec, std::size_t n) {
                             self->reading = false;
                             self->OnRead(ec, n);
                           });
  }

  void OnRead(const std::error_code& ec, std::size_t n) {
    if (closed) return;
    if (ec) {
      server.Log(fmt::format("connection {0}: {1}", id, ec == asio::error::eof ? "closed by the client" : ec.message()));
      Close(false);
      return;
    }
    server.bytes += n;
    if (server.options.keepRaw) {
      std::lock_guard lock(server.rawLock);
      server.raw.insert(server.raw.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    }
    in.Write(buffer, 0, static_cast<std::int32_t>(n));
    CutFrames();
    Pump();
    Continue();
  }

  // Takes every complete frame out of `in` and queues its answers.
  void CutFrames() {
    while (!closePending) {
      Frame::Cut cut = Frame::TryCut(in);
      if (cut.status == Frame::CutStatus::kIncomplete) return;
      if (cut.status == Frame::CutStatus::kMalformed) {
        ++server.protocolErrors;
        server.Log(fmt::format("connection {0}: frame length {1} is shorter than its header; closing", id,
                               cut.header.length));
        in.Reset();
        CloseWhenWritten(false);  // the answers to the frames before it still go out
        return;
      }
      Message message;
      message.id = cut.header.id;
      message.body = std::move(cut.body);
      ++frames;
      ++server.frames;
      server.Log(fmt::format("connection {0}: frame {1}, id {2}, {3} body bytes", id, frames, message.id,
                             message.body.size()));
      std::vector<Message> answers;
      if (server.handler)
        answers = server.handler(id, message);
      else
        answers.push_back(std::move(message));
      for (const auto& answer : answers) Queue(MakeFrame(answer.id, answer.body));
      if (server.options.closeAfter && frames >= server.options.closeAfter) CloseWhenWritten(server.options.reset);
    }
    in.Reset();  // frames after the last answered one are never answered
  }

  // Queues without writing; Pump writes.
  void Queue(std::vector<std::uint8_t> bytes) {
    if (closed || draining) return;
    const std::uint32_t pieces = server.options.pieces;
    if (pieces == 0 || bytes.size() <= 1) {
      out.push_back(std::move(bytes));
    } else {
      std::uniform_int_distribution<std::size_t> size(1, pieces);
      for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t n = std::min(size(server.random), bytes.size() - at);
        out.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
      }
    }
  }

  void Pump() {
    if (writing || out.empty() || closed || draining) return;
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

  void Write() {
    // Everything queued in one write, unless every write is to be a piece
    // of its own or come after a pause. The entries stay queued until the
    // write completes (it reads them); appending meanwhile moves none.
    const bool whole = server.options.pieces == 0 && server.options.delayMs == 0;
    inFlight = whole ? out.size() : 1;
    std::vector<asio::const_buffer> buffers;
    buffers.reserve(inFlight);
    for (std::size_t i = 0; i < inFlight; ++i) buffers.push_back(asio::buffer(out[i]));
    asio::async_write(socket, buffers, [self = shared_from_this()](const std::error_code& ec, std::size_t) {
      self->writing = false;
      self->out.erase(self->out.begin(), self->out.begin() + static_cast<std::ptrdiff_t>(self->inFlight));
      self->inFlight = 0;
      if (self->closed || self->draining) return;
      if (ec) {
        self->server.Log(fmt::format("connection {0}: write failed: {1}", self->id, ec.message()));
        self->Close(false);
        return;
      }
      self->Pump();
      self->Continue();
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
      self->server.Log(fmt::format("connection {0}: not closed within {1} ms; resetting", self->id,
                                   self->server.options.closeWithinMs));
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
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(writing ? inFlight : 0), out.end());
    timer.cancel();
    socket.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    if (ec) {
      Finish();
      return;
    }
    if (!reading) Drain();
  }

  void Drain() {
    reading = true;
    socket.async_read_some(asio::buffer(buffer), [self = shared_from_this()](const std::error_code& ec, std::size_t) {
      self->reading = false;
      if (self->closed) return;
      if (ec)
        self->Finish();
      else
        self->Drain();
    });
  }

  void Finish() {
    if (closed) return;
    closed = true;
    std::error_code ec;
    timer.cancel();
    closeDeadline.cancel();
    socket.close(ec);
    server.Log(fmt::format("connection {0}: closed after {1} frames", id, frames));
    --server.open;
    server.sessions.erase(id);
    if (server.closeHandler) server.closeHandler(id);
  }
};

void ReferenceServer::Impl::Accept(asio::ip::tcp::socket socket) {
  std::error_code ignored;
  socket.set_option(asio::ip::tcp::no_delay(true), ignored);
  const int n = nextSession++;
  auto session = std::make_shared<Session>(*this, std::move(socket), n);
  sessions[n] = session;
  ++accepted;
  ++open;
  Log(fmt::format("connection {0}: accepted", n));
  session->Read();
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
    for (auto& [n, session] : impl->sessions) {
      if (session->draining || session->closed) continue;
      session->out.push_back(bytes);
      session->Pump();
    }
  });
}

void ReferenceServer::SendTo(int connection, const Message& message) {
  if (!impl_->started) return;  // nothing would run it
  asio::post(impl_->io, [impl = impl_, connection, frame = MakeFrame(message.id, message.body)]() mutable {
    auto it = impl->sessions.find(connection);
    if (it == impl->sessions.end() || it->second->draining || it->second->closed) return;
    it->second->out.push_back(std::move(frame));
    it->second->Pump();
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
std::uint64_t ReferenceServer::BytesReceived() const { return impl_->bytes; }
std::uint64_t ReferenceServer::ProtocolErrors() const { return impl_->protocolErrors; }

std::vector<std::uint8_t> ReferenceServer::RawReceived() const {
  std::lock_guard lock(impl_->rawLock);
  return impl_->raw;
}

std::vector<std::uint8_t> ReferenceServer::MakeFrame(std::uint16_t id, std::span<const std::uint8_t> body) {
  return Frame::Make(id, body);
}

}  // namespace Holmfast
