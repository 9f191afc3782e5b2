#pragma once
// Reads the heads of HTTP/1.x requests (request line and header fields) from
// the bytes of one connection as they arrive, within fixed bounds: a head
// above 16 KiB, a target above 8 KiB or more than 100 fields is refused, as
// is anything malformed, with the status code to answer. The bytes after a
// head stay for the next request (pipelining); a body is not read.
//
// The request's path is its target's path, percent-decoded, without the
// query; what it names on disk is the file server's business (Resolve).
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Holmfast {

struct HttpRequest {
  std::string method;  // as sent: methods are case-sensitive
  std::string target;  // as sent
  std::string path;    // decoded; empty for the target "*"
  int minor = 1;       // HTTP/1.minor
  std::vector<std::pair<std::string, std::string>> fields;  // names in lower case, values trimmed
  bool keepAlive = true;  // the client lets the connection carry another request
  bool hasBody = false;   // a body follows the head (a Content-Length above 0, or a Transfer-Encoding)

  // The value of the first field of that (lower-case) name, or nullptr.
  const std::string* Field(std::string_view name) const;
};

class HttpRequestParser {
 public:
  static constexpr std::size_t kMaxHead = 16 * 1024;
  static constexpr std::size_t kMaxTarget = 8 * 1024;
  static constexpr std::size_t kMaxFields = 100;

  enum class State { kIncomplete, kComplete, kRefused };
  struct Refusal {
    int status = 0;  // 400, 414, 431 or 505
    std::string reason;
  };

  // Takes received bytes; never more than Room().
  void Feed(std::string_view bytes);
  // How many more bytes the parser takes before it can decide.
  std::size_t Room() const;
  // No byte of a next request has come yet.
  bool Empty() const { return buffer_.empty(); }

  // kComplete: request() is the next request, and its head is consumed.
  // kRefused: refusal() says why; the connection cannot go on.
  State Parse();
  const HttpRequest& request() const { return request_; }
  const Refusal& refusal() const { return refusal_; }

 private:
  std::size_t HeadEnd();
  State Refuse(int status, std::string reason);
  State ParseHead(std::string_view head);
  State ParseTarget();

  std::string buffer_;
  std::size_t scanned_ = 0;  // the end of the head is not before this
  HttpRequest request_;
  Refusal refusal_;
};

}  // namespace Holmfast
