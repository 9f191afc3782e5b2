#pragma once
// Serves one folder over HTTP/1.1, as a patch server does for its clients:
// GET and HEAD of the files below the root, with byte ranges and exact
// content lengths; any other method is answered 405. A path that would leave
// the root (a ".." segment, a backslash, a NUL, or a link out of it) is
// refused with 403; a missing file or a folder is 404.
//
// Slow and hostile clients cannot deny it: one event loop holds every
// connection, a request's head must arrive within a deadline, a kept-alive
// connection is closed when idle, every write of an answer must be taken
// within a deadline, and beyond a bound of connections a new one is answered
// 503 and closed. The loop runs on a thread of its own; the public
// operations may be called from any thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Holmfast {

class HttpFileServer {
 public:
  struct Options {
    std::string root;
    std::string bind = "127.0.0.1";
    std::uint16_t port = 0;                 // 0: any free port (see port())
    bool verbose = false;                   // a log line per request
    std::size_t maxConnections = 4096;      // beyond: 503 (fewer when the process has fewer descriptors)
    std::uint32_t headerTimeoutMs = 5000;   // a request's head, from the connection or its first byte
    std::uint32_t idleTimeoutMs = 5000;     // a kept-alive connection between requests
    std::uint32_t sendTimeoutMs = 10000;    // each write of an answer
  };
  using LogSink = std::function<void(const std::string& line)>;

  explicit HttpFileServer(Options options);
  ~HttpFileServer();
  HttpFileServer(const HttpFileServer&) = delete;
  HttpFileServer& operator=(const HttpFileServer&) = delete;

  // Before Start.
  void SetLog(LogSink sink);
  // Listens and starts serving; false with the reason in *error.
  bool Start(std::string* error = nullptr);
  // Stops listening, closes every connection (an answer in progress is cut)
  // and joins the thread.
  void Stop();
  std::uint16_t port() const;
  std::uint64_t RequestsServed() const;
  // Connections held, those being refused included.
  std::size_t OpenConnections() const;

  // The file below `root` a request path names, or "" when the path would
  // leave the root. `root` is canonical; the file need not exist.
  static std::string Resolve(const std::string& root, const std::string& requestPath);

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace Holmfast
