#pragma once
// Serves one folder over HTTP, as a patch server does for its clients: GET
// and HEAD of the files below the root, with byte ranges and exact content
// lengths. A path that would leave the root (a ".." segment, a backslash, a
// NUL, or a link out of it) is refused with 403; a missing file or a folder
// is 404. The server runs on threads of its own; the public operations may
// be called from any thread.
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
    std::uint16_t port = 0;  // 0: any free port (see port())
    bool verbose = false;    // a log line per request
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
  // Stops listening, finishes the requests in progress and joins the threads.
  void Stop();
  std::uint16_t port() const;
  std::uint64_t RequestsServed() const;

  // The file below `root` a request path names, or "" when the path would
  // leave the root. `root` is canonical; the file need not exist.
  static std::string Resolve(const std::string& root, const std::string& requestPath);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Holmfast
