#include "tools/server/HttpFileServer.h"

#include <asio.hpp>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "tools/server/ByteRanges.h"
#include "tools/server/HttpRequestParser.h"
#include "tools/server/TcpListener.h"

namespace Holmfast {
namespace fs = std::filesystem;
using asio::ip::tcp;

namespace {

constexpr std::size_t kChunk = 16 * 1024;                // the most of an answer written at once
constexpr std::chrono::seconds kLinger{2};               // after the last answer, for the client's close
constexpr std::size_t kLingerBytes = 64 * 1024;          // of a body nobody reads, before the close
constexpr std::size_t kMaxRefusing = 64;                 // connections being answered 503 at once
constexpr rlim_t kSpareDescriptors = kMaxRefusing + 64;  // the listener, the refused, the rest of the process

const char* StatusText(int status) {
  switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 414: return "URI Too Long";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Internal Server Error";
  }
}

// An open file, closed with its owner.
class File {
 public:
  File() = default;
  explicit File(int fd) : fd_(fd) {}
  File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  File& operator=(File&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// What one answer writes, in order: each piece's text, then bytes of the
// file. The file is read as the answer is written, a chunk at a time.
class Answer {
 public:
  struct Piece {
    std::string text;
    std::uint64_t from = 0, length = 0;
  };

  Answer() = default;
  Answer(int status, std::vector<Piece> pieces, File file = {})
      : status_(status), pieces_(std::move(pieces)), file_(std::move(file)) {}
  int status() const { return status_; }

  // The next bytes to write into `chunk`, none when all are written; false
  // when the file has fewer bytes than were promised.
  bool Fill(std::vector<char>& chunk) {
    chunk.clear();
    while (next_ < pieces_.size() && chunk.size() < kChunk) {
      const Piece& piece = pieces_[next_];
      if (textAt_ < piece.text.size()) {
        const std::size_t n = std::min(piece.text.size() - textAt_, kChunk - chunk.size());
        chunk.insert(chunk.end(), piece.text.begin() + static_cast<std::ptrdiff_t>(textAt_),
                     piece.text.begin() + static_cast<std::ptrdiff_t>(textAt_ + n));
        textAt_ += n;
      } else if (fileAt_ < piece.length) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(piece.length - fileAt_, kChunk - chunk.size()));
        const std::size_t at = chunk.size();
        chunk.resize(at + n);
        const ssize_t got = ::pread(file_.fd(), chunk.data() + at, n, static_cast<off_t>(piece.from + fileAt_));
        if (got <= 0) return false;
        chunk.resize(at + static_cast<std::size_t>(got));
        fileAt_ += static_cast<std::uint64_t>(got);
      } else {
        ++next_;
        textAt_ = 0;
        fileAt_ = 0;
      }
    }
    return true;
  }

 private:
  int status_ = 0;
  std::vector<Piece> pieces_;
  File file_;
  std::size_t next_ = 0, textAt_ = 0;
  std::uint64_t fileAt_ = 0;
};

using Fields = std::vector<std::pair<std::string, std::string>>;

// How the connection goes on after an answer.
struct Going {
  bool close = true;    // it ends after this answer
  bool http10 = false;  // the client speaks HTTP/1.0, which keeps a connection only when told
};

std::string Head(int status, const Fields& fields, Going going) {
  std::string head = fmt::format("HTTP/1.1 {0} {1}\r\n", status, StatusText(status));
  for (const auto& [name, value] : fields) head += fmt::format("{0}: {1}\r\n", name, value);
  if (going.close)
    head += "Connection: close\r\n";
  else if (going.http10)
    head += "Connection: keep-alive\r\n";
  return head + "\r\n";
}

Answer Text(int status, const std::string& body, Going going, Fields fields = {}) {
  fields.emplace_back("Content-Length", std::to_string(body.size()));
  fields.emplace_back("Content-Type", "text/plain");
  return Answer(status, {{Head(status, fields, going) + body}});
}

// The answer to a GET or HEAD of `path`, a file below the root or "".
Answer FileAnswer(const HttpRequest& request, const std::string& path, Going going, std::mt19937_64& random) {
  if (path.empty()) return Text(403, "the path leaves the served folder\n", going);
  // The path has no link left in it; one put there since is not followed.
  File file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (file.fd() < 0 && errno == ELOOP) return Text(403, "the path leaves the served folder\n", going);
  if (file.fd() < 0 && (errno == ENOENT || errno == ENOTDIR)) return Text(404, "no such file\n", going);
  struct stat status {};
  if (file.fd() < 0 || ::fstat(file.fd(), &status) != 0) return Text(500, "cannot read the file\n", going);
  if (!S_ISREG(status.st_mode)) return Text(404, "no such file\n", going);
  const auto size = static_cast<std::uint64_t>(status.st_size);

  const std::string* range = request.Field("range");
  const ByteRanges ranges = range ? ByteRanges::Parse(*range, size) : ByteRanges{};
  const std::string type = "application/octet-stream";
  int code = 200;
  Fields fields;
  std::vector<Answer::Piece> pieces;
  if (ranges.kind == ByteRanges::Kind::kUnsatisfiable) {
    code = 416;
    fields = {{"Content-Range", fmt::format("bytes */{0}", size)}, {"Content-Length", "0"}};
    pieces.push_back({});
  } else if (ranges.kind == ByteRanges::Kind::kWhole) {
    fields = {{"Accept-Ranges", "bytes"}, {"Content-Length", std::to_string(size)}, {"Content-Type", type}};
    pieces.push_back({"", 0, size});
  } else if (ranges.parts.size() == 1) {
    const ByteRange& part = ranges.parts.front();
    code = 206;
    fields = {{"Accept-Ranges", "bytes"},
              {"Content-Length", std::to_string(part.size())},
              {"Content-Range", fmt::format("bytes {0}-{1}/{2}", part.first, part.last, size)},
              {"Content-Type", type}};
    pieces.push_back({"", part.first, part.size()});
  } else {
    code = 206;
    const std::string boundary = fmt::format("holmfast-{0:016x}", random());
    pieces.push_back({});
    std::uint64_t length = 0;
    for (const ByteRange& part : ranges.parts) {
      pieces.push_back({fmt::format("{0}--{1}\r\nContent-Type: {2}\r\nContent-Range: bytes {3}-{4}/{5}\r\n\r\n",
                                    pieces.size() > 1 ? "\r\n" : "", boundary, type, part.first, part.last, size),
                        part.first, part.size()});
      length += pieces.back().text.size() + part.size();
    }
    pieces.push_back({fmt::format("\r\n--{0}--\r\n", boundary)});
    length += pieces.back().text.size();
    fields = {{"Accept-Ranges", "bytes"},
              {"Content-Length", std::to_string(length)},
              {"Content-Type", "multipart/byteranges; boundary=" + boundary}};
  }
  pieces.front().text = Head(code, fields, going);
  if (request.method == "HEAD") {
    pieces.resize(1);
    pieces.front().length = 0;
  }
  return Answer(code, std::move(pieces), std::move(file));
}

// As many connections as the process has descriptors for: one each, and
// one more for the file it answers with.
std::size_t ConnectionBound(std::size_t wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
  const rlim_t spare = limit.rlim_cur > 2 * kSpareDescriptors ? limit.rlim_cur - kSpareDescriptors : 2;
  return std::max<std::size_t>(1, std::min<std::size_t>(wanted, static_cast<std::size_t>(spare / 2)));
}

}  // namespace

struct HttpFileServer::Impl {
  class Connection;
  explicit Impl(Options o) : options(std::move(o)) {}

  Options options;
  std::string root;  // canonical
  LogSink log;
  asio::io_context io;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard;
  TcpListener listener{io, [this](const std::string& line) { Warn(line); },
                       [this](const std::string& line) { Log(line); }};
  std::thread thread;
  std::atomic<std::uint16_t> port{0};
  std::atomic<std::uint64_t> served{0};
  std::atomic<std::size_t> open{0};

  // Server thread only.
  std::map<Connection*, std::shared_ptr<Connection>> connections;
  std::size_t limit = 0;
  std::size_t refusing = 0;
  std::array<char, 16 * 1024> readBuffer{};  // every connection reads into it, and takes what it keeps
  std::mt19937_64 random{std::random_device{}()};

  void Log(const std::string& line) {
    if (options.verbose && log) log(line);
  }
  void Warn(const std::string& line) {
    if (log) log(line);
  }
  void Accept(tcp::socket socket);
  void Remove(Connection* connection);
};

// One client connection: it reads request heads, answers each, and closes
// when the client asks, when it must (a body it does not read, a refusal),
// or when a deadline passes.
class HttpFileServer::Impl::Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(Impl& server, tcp::socket socket, bool refused)
      : refused(refused), server_(server), socket_(std::move(socket)), deadline_(server.io) {}

  const bool refused;  // answered 503 without a request

  void Start() {
    Deadline(server_.options.headerTimeoutMs, "no request head within {0} ms");
    Next();
  }

  void Refuse() {
    server_.Log(fmt::format("http refused a connection: 503 ({0} open)", server_.connections.size()));
    Send(Text(503, "the server is busy\n", {}, {{"Retry-After", "1"}}), true);
  }

  void Close() {
    if (closed_) return;
    closed_ = true;
    std::error_code ignored;
    deadline_.cancel();
    socket_.close(ignored);
    server_.Remove(this);
  }

 private:
  void WaitRead() {
    socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](const std::error_code& ec) {
      if (self->closed_) return;
      if (ec)
        self->Close();
      else
        self->OnReadable();
    });
  }

  void OnReadable() {
    auto& buffer = server_.readBuffer;
    const std::size_t room = lingering_ ? buffer.size() : std::min(buffer.size(), parser_.Room());
    std::error_code ec;
    const std::size_t n = socket_.read_some(asio::buffer(buffer.data(), room), ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again) return WaitRead();
    if (ec && ec != asio::error::eof) return Close();
    if (lingering_) {
      lingered_ += n;
      if (ec || lingered_ > kLingerBytes) return Close();
      return WaitRead();
    }
    if (ec == asio::error::eof) peerClosed_ = true;
    if (n > 0 && idle_) {
      idle_ = false;
      Deadline(server_.options.headerTimeoutMs, "no request head within {0} ms");
    }
    parser_.Feed(std::string_view(buffer.data(), n));
    Next();
  }

  // Answers the next request received whole, or reads on.
  void Next() {
    switch (parser_.Parse()) {
      case HttpRequestParser::State::kComplete: return Serve(parser_.request());
      case HttpRequestParser::State::kRefused: {
        const auto& refusal = parser_.refusal();
        server_.Log(fmt::format("http refused a request: {0} ({1})", refusal.status, refusal.reason));
        return Send(Text(refusal.status, refusal.reason + "\n", {}), true);
      }
      case HttpRequestParser::State::kIncomplete:
        if (peerClosed_) return Close();  // nothing more will come
        return WaitRead();
    }
  }

  void Serve(const HttpRequest& request) {
    const bool readable = request.method == "GET" || request.method == "HEAD";
    // A body is not read, so no request can follow it; nor one whose method is not served.
    const Going going{!request.keepAlive || request.hasBody || !readable, request.minor == 0};
    Answer answer =
        readable ? FileAnswer(request, HttpFileServer::Resolve(server_.root, request.path), going, server_.random)
                 : Text(405, "only GET and HEAD are served\n", going, {{"Allow", "GET, HEAD"}});
    ++server_.served;
    const std::string* range = request.Field("range");
    server_.Log(fmt::format("http {0} {1}{2}: {3}", request.method,
                            request.path.empty() ? request.target : request.path, range ? " (" + *range + ")" : "",
                            answer.status()));
    Send(std::move(answer), going.close);
  }

  void Send(Answer answer, bool closeAfter) {
    answer_ = std::move(answer);
    closeAfter_ = closeAfter;
    Write();
  }

  void Write() {
    if (!answer_.Fill(chunk_)) {
      server_.Log("http closed a connection: its file became shorter than its answer");
      return Close();
    }
    if (chunk_.empty()) return Answered();
    Deadline(server_.options.sendTimeoutMs, "an answer not taken within {0} ms");
    asio::async_write(socket_, asio::buffer(chunk_),
                      [self = shared_from_this()](const std::error_code& ec, std::size_t) {
                        if (self->closed_) return;
                        if (ec) return self->Close();
                        self->Write();
                      });
  }

  void Answered() {
    answer_ = {};
    std::vector<char>().swap(chunk_);  // an idle connection holds no buffer
    if (closeAfter_) return Linger();
    idle_ = parser_.Empty();
    if (idle_)
      Deadline(server_.options.idleTimeoutMs, "idle for {0} ms");
    else
      Deadline(server_.options.headerTimeoutMs, "no request head within {0} ms");
    Next();
  }

  // Our side is shut; reading until the client closes keeps what it sent
  // unread from turning the close into a reset that could destroy the
  // answer before the client has read it.
  void Linger() {
    lingering_ = true;
    std::error_code ec;
    socket_.shutdown(tcp::socket::shutdown_send, ec);
    if (ec || peerClosed_) return Close();
    Deadline(static_cast<std::uint32_t>(std::chrono::milliseconds(kLinger).count()), "");
    WaitRead();
  }

  // `what` (with the milliseconds for {0}) is logged when the deadline passes.
  void Deadline(std::uint32_t ms, const char* what) {
    deadline_.expires_after(std::chrono::milliseconds(ms));
    deadline_.async_wait([self = shared_from_this(), ms, what](const std::error_code& ec) {
      // A wait that had expired when the deadline moved still comes.
      if (ec || self->closed_ || std::chrono::steady_clock::now() < self->deadline_.expiry()) return;
      if (*what) self->server_.Log("http closed a connection: " + fmt::format(fmt::runtime(what), ms));
      self->Close();
    });
  }

  Impl& server_;
  tcp::socket socket_;
  asio::steady_timer deadline_;
  HttpRequestParser parser_;
  Answer answer_;
  std::vector<char> chunk_;
  bool closeAfter_ = false;
  bool lingering_ = false;   // the last answer is written; waiting for the client's close
  bool idle_ = false;        // between two requests: no byte of the next yet
  bool peerClosed_ = false;  // the client has shut its side
  bool closed_ = false;
  std::size_t lingered_ = 0;
};

void HttpFileServer::Impl::Accept(tcp::socket socket) {
  std::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  socket.non_blocking(true, ignored);
  const bool full = connections.size() - refusing >= limit;
  if (full && refusing >= kMaxRefusing) return;  // a flood: closed unanswered
  auto connection = std::make_shared<Connection>(*this, std::move(socket), full);
  connections.emplace(connection.get(), connection);
  open = connections.size();
  if (full) {
    ++refusing;
    connection->Refuse();
  } else {
    connection->Start();
  }
}

void HttpFileServer::Impl::Remove(Connection* connection) {
  if (connection->refused) --refusing;
  connections.erase(connection);
  open = connections.size();
}

HttpFileServer::HttpFileServer(Options options) : impl_(std::make_shared<Impl>(std::move(options))) {}

HttpFileServer::~HttpFileServer() { Stop(); }

void HttpFileServer::SetLog(LogSink sink) { impl_->log = std::move(sink); }

std::string HttpFileServer::Resolve(const std::string& root, const std::string& requestPath) {
  if (!requestPath.starts_with('/') || requestPath.starts_with("//")) return "";
  if (requestPath.find('\\') != std::string::npos || requestPath.find('\0') != std::string::npos) return "";
  fs::path relative;
  std::size_t at = 1;
  while (at <= requestPath.size()) {
    const std::size_t end = std::min(requestPath.find('/', at), requestPath.size());
    const std::string segment = requestPath.substr(at, end - at);
    if (segment == "..") return "";
    if (!segment.empty() && segment != ".") relative /= segment;
    at = end + 1;
  }
  // A link below the root may still point out of it.
  std::error_code ec;
  const fs::path file = fs::weakly_canonical(fs::path(root) / relative, ec);
  if (ec) return "";
  const std::string text = file.generic_string();
  if (text != root && !text.starts_with(root + "/")) return "";
  return text;
}

bool HttpFileServer::Start(std::string* error) {
  auto& impl = *impl_;
  if (impl.thread.joinable()) {
    if (error) *error = "the server is running already";
    return false;
  }
  std::error_code ec;
  impl.root = fs::canonical(impl.options.root, ec).generic_string();
  if (ec || !fs::is_directory(impl.root)) {
    if (error) *error = fmt::format("cannot serve {0}: no such folder", impl.options.root);
    return false;
  }
  if (!impl.listener.Open(impl.options.bind, impl.options.port, error)) return false;
  impl.port = impl.listener.port();
  impl.limit = ConnectionBound(impl.options.maxConnections);
  impl.guard.emplace(asio::make_work_guard(impl.io));
  impl.listener.Accept([&impl](tcp::socket socket) { impl.Accept(std::move(socket)); });
  impl.thread = std::thread([&impl] { impl.io.run(); });
  return true;
}

void HttpFileServer::Stop() {
  if (!impl_->thread.joinable()) return;
  asio::post(impl_->io, [&impl = *impl_] {
    impl.listener.Close();
    auto connections = impl.connections;
    for (auto& [key, connection] : connections) connection->Close();
  });
  impl_->guard.reset();
  impl_->thread.join();
}

std::uint16_t HttpFileServer::port() const { return impl_->port; }
std::uint64_t HttpFileServer::RequestsServed() const { return impl_->served; }
std::size_t HttpFileServer::OpenConnections() const { return impl_->open; }

}  // namespace Holmfast
