#pragma once
// HTTP and HTTPS on libcurl. One worker thread drives every transfer, so
// neither resolving, connecting nor sending ever blocks the caller.
//
//   auto request = HttpClient::Shared().Get(url);   // or Loader::Load(url)
//   co_await request;                               // finished at a frame boundary
//
//   HttpClient::Shared().PostForm(url, "a=1&b=2", [](HttpResult r) {
//     // runs on the HTTP thread: hand r over to the main thread yourself
//   });
//
// Server certificates are checked against the system's CA store, host name
// included; there is no way to turn that off. Redirects are followed.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/io/Loader.h"

namespace engine {

namespace detail {
class HttpWorker;
}

// The outcome of a form post.
struct HttpResult {
  // False for a failure without a response and for an error status (>= 400).
  bool ok = false;
  // The HTTP status; 0 when no response arrived.
  long status = 0;
  // The response body, also for an error status; empty without a response.
  std::string body;
  // Empty when ok. For an error status: "The remote server returned an
  // error: (500) Internal Server Error."; "aborted" when the client stopped.
  std::string error;
};

class HttpClient {
 public:
  using PostCallback = std::function<void(HttpResult)>;

  HttpClient();
  // Shutdown().
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The process-wide client; its thread stops at process end.
  static HttpClient& Shared();

  // True for http:// and https:// URLs (the scheme in any case).
  static bool IsWebUrl(std::string_view url);

  // Main thread (an Engine must exist): a GET whose request finishes on the
  // main thread at a frame boundary. Any response, whatever its status, is a
  // success (no error); error() is set only when no response arrived (no
  // connection, unknown host, TLS refused), on abort, or when the body could
  // not be written to `filePath`. With a `filePath` the body goes to that
  // file, created or replaced once the response starts; a failed request
  // removes what it wrote there.
  std::shared_ptr<LoadRequest> Get(std::string url, std::string filePath = {});

  // Any thread: POSTs `body` (UTF-8, already form-encoded) with the content
  // type application/x-www-form-urlencoded. `done` runs exactly once on the
  // HTTP thread, or at once on the calling thread after Shutdown.
  void PostForm(std::string url, std::string body, PostCallback done);

  // Aborts every outstanding request (posts call back with "aborted" before
  // this returns; GETs finish as aborted at the next frame) and stops the
  // thread. Later requests fail at once as aborted.
  void Shutdown();

 private:
  std::shared_ptr<detail::HttpWorker> worker_;
};

}  // namespace engine
