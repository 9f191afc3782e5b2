/*
 * Turns the bytes of a client connection, fed in pieces of any size, into HTTP/1.x requests one at
 * a time. Feed appends to buffer_; Parse looks there for the end of a head and, once it has come,
 * has ParseHead and then ParseTarget fill request_. A completed head is cut from the buffer, so
 * bytes of a following request stay for the next Parse, which overwrites request_. A refusal is
 * final: Parse goes on returning kRefused. Bodies are not read, only noted in hasBody, and the
 * caller must then end the connection.
 */
#include "tools/server/HttpRequestParser.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Holmfast {
namespace {

// A request line: its target, and what it may need besides (method, blanks, version).
constexpr std::size_t kMaxLine = HttpRequestParser::kMaxTarget + 64;

bool IsTokenChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool IsToken(std::string_view text) {
  // The NUL is excluded here because strchr also finds the terminator of its string, so
  // IsTokenChar alone would accept it.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c != '\0' && IsTokenChar(c); });
}

// Visible characters, blanks and bytes above ASCII; no control character.
bool IsValueChar(char c) {
  // Where char is signed, a byte above ASCII would be negative and fail the comparison with 0x20.
  const auto u = static_cast<unsigned char>(c);
  return u == '\t' || (u >= 0x20 && u != 0x7F);
}

// ASCII only and independent of the locale; other bytes pass unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) { return Lower(c); });
  return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// `token` is one of the comma-separated elements of `list`.
bool HasToken(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    // Without a further comma the element runs to the end of the list, and the clipped
    // remove_prefix below then empties it. Elements are compared whole, so "closed" does not count
    // as "close".
    const std::size_t comma = std::min(list.find(','), list.size());
    if (EqualsIgnoringCase(Trim(list.substr(0, comma)), token)) return true;
    list.remove_prefix(std::min(comma + 1, list.size()));
  }
  return false;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

// The comparison is exact, so `name` must be in lower case, as ParseHead stores the names. Of
// repeated fields the first is returned.
const std::string* HttpRequest::Field(std::string_view name) const {
  for (const auto& [n, value] : fields)
    if (n == name) return &value;
  return nullptr;
}

// Bytes beyond Room() are dropped silently, so a caller must read no more than that at a time.
void HttpRequestParser::Feed(std::string_view bytes) { buffer_.append(bytes.substr(0, Room())); }

std::size_t HttpRequestParser::Room() const { return buffer_.size() >= kMaxHead ? 0 : kMaxHead - buffer_.size(); }

HttpRequestParser::State HttpRequestParser::Refuse(int status, std::string reason) {
  refusal_ = {status, std::move(reason)};
  return State::kRefused;
}

// One past the empty line that ends the head, or npos while it has not come.
std::size_t HttpRequestParser::HeadEnd() {
  // scanned_ keeps the position between calls, so a head that trickles in is not searched from its
  // start each time.
  for (; scanned_ < buffer_.size(); ++scanned_) {
    if (buffer_[scanned_] != '\n') continue;
    const std::size_t next = scanned_ + 1;
    if (next < buffer_.size() && buffer_[next] == '\n') return next + 1;
    if (next + 1 < buffer_.size() && buffer_[next] == '\r' && buffer_[next + 1] == '\n') return next + 2;
    // The bytes that decide are still to come, so scanned_ stays on this line feed. After "GET /
    // HTTP/1.1\r\n" it rests at 15; when "\r\n" follows, the search resumes there and returns 18.
    if (next == buffer_.size() || (buffer_[next] == '\r' && next + 1 == buffer_.size())) return std::string::npos;
  }
  return std::string::npos;
}

HttpRequestParser::State HttpRequestParser::Parse() {
  // Status 0 means nothing has been refused yet.
  if (refusal_.status != 0) return State::kRefused;
  // Empty lines before a request line are ignored.
  std::size_t lead = 0;
  while (lead < buffer_.size() && (buffer_[lead] == '\n' || buffer_.compare(lead, 2, "\r\n") == 0))
    lead += buffer_[lead] == '\n' ? 1 : 2;
  if (lead > 0) {
    buffer_.erase(0, lead);
    // The erase moved the bytes that scanned_ counted. A lone "\r" at the end of the buffer is not
    // skipped above but is scanned, and is erased only when its line feed arrives.
    scanned_ = 0;
  }
  const std::size_t end = HeadEnd();
  if (end == std::string::npos) {
    if (buffer_.size() > kMaxLine && std::memchr(buffer_.data(), '\n', kMaxLine) == nullptr)
      return Refuse(414, fmt::format("a request line above {0} bytes", kMaxLine));
    // A full buffer leaves no Room(), so the end of this head could never arrive.
    if (buffer_.size() >= kMaxHead) return Refuse(431, fmt::format("a request head above {0} bytes", kMaxHead));
    return State::kIncomplete;
  }
  const State state = ParseHead(std::string_view(buffer_).substr(0, end));
  if (state == State::kComplete) {
    // Only now, since the head given to ParseHead is a view into buffer_.
    buffer_.erase(0, end);
    scanned_ = 0;
  }
  return state;
}

HttpRequestParser::State HttpRequestParser::ParseHead(std::string_view head) {
  // Nothing of the previous request may remain: ParseTarget appends to path, and hasBody is only
  // ever set to true.
  request_ = HttpRequest{};
  std::size_t at = 0;
  bool bareReturn = false;
  // Every line of the head ends with a line feed, the empty last one too.
  const auto nextLine = [&] {
    const std::size_t feed = head.find('\n', at);
    std::string_view line = head.substr(at, feed - at);
    at = feed + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    // One return before the line feed belongs to the line end; any other is remembered for the
    // caller of nextLine to refuse.
    if (line.find('\r') != std::string_view::npos) bareReturn = true;
    return line;
  };

  // Refused as it would be had the head come in pieces.
  if (head.find('\n') >= kMaxLine) return Refuse(414, fmt::format("a request line above {0} bytes", kMaxLine));
  const std::string_view line = nextLine();
  if (bareReturn) return Refuse(400, "a carriage return without a line feed");
  // The outer blanks delimit the target, so further ones fall inside it: "GET /a b HTTP/1.1" gives
  // "/a b", which ParseTarget refuses.
  const std::size_t first = line.find(' '), last = line.rfind(' ');
  if (first == std::string_view::npos || first == last)
    return Refuse(400, "a request line that is not method, target and version");
  request_.method = line.substr(0, first);
  request_.target = line.substr(first + 1, last - first - 1);
  const std::string_view version = line.substr(last + 1);
  if (!IsToken(request_.method)) return Refuse(400, "a method that is not a token");
  if (request_.target.size() > kMaxTarget) return Refuse(414, fmt::format("a target above {0} bytes", kMaxTarget));
  // The length is tested first, which keeps the indices 5 to 7 in range.
  const bool digits = version.size() == 8 && std::isdigit(static_cast<unsigned char>(version[5])) &&
                      version[6] == '.' && std::isdigit(static_cast<unsigned char>(version[7]));
  if (!version.starts_with("HTTP/") || !digits) return Refuse(400, "a request line without an HTTP version");
  if (version[5] != '1') return Refuse(505, fmt::format("{0} is not served; HTTP/1.1 is", version));
  request_.minor = version[7] - '0';

  // HeadEnd guarantees the empty line that ends this loop, so nextLine always finds a line feed.
  for (std::string_view field = nextLine(); !field.empty(); field = nextLine()) {
    if (bareReturn) return Refuse(400, "a carriage return without a line feed");
    if (field.front() == ' ' || field.front() == '\t') return Refuse(400, "a folded header field");
    const std::size_t colon = field.find(':');
    // A blank is no token character, so "Host : x" is refused too.
    if (colon == std::string_view::npos || !IsToken(field.substr(0, colon)))
      return Refuse(400, "a header field without a name");
    const std::string_view value = Trim(field.substr(colon + 1));
    if (!std::all_of(value.begin(), value.end(), IsValueChar))
      return Refuse(400, "a header field with a control character");
    if (request_.fields.size() == kMaxFields)
      return Refuse(431, fmt::format("more than {0} header fields", kMaxFields));
    request_.fields.emplace_back(Lower(field.substr(0, colon)), value);
  }

  int hosts = 0;
  std::string length;
  bool closes = false, keepsAlive = false;
  for (const auto& [name, value] : request_.fields) {
    if (name == "host") ++hosts;
    if (name == "content-length") {
      // At most 18 digits keep std::stoull below from overflowing 64 bits. Repeated fields must
      // agree as text: "5" and "05" are refused.
      const bool number = !value.empty() && value.size() <= 18 &&
                          std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (!number || (!length.empty() && value != length)) return Refuse(400, "a bad Content-Length");
      length = value;
    }
    // Any transfer coding counts as a body, whatever Content-Length says. Were it missed, the
    // server would parse the body's bytes as the next request.
    if (name == "transfer-encoding") request_.hasBody = true;
    if (name == "connection") {
      closes = closes || HasToken(value, "close");
      keepsAlive = keepsAlive || HasToken(value, "keep-alive");
    }
  }
  // HTTP/1.0 may omit Host, but no version may repeat it.
  if (hosts > 1 || (hosts == 0 && request_.minor >= 1)) return Refuse(400, "a request without one Host field");
  if (!length.empty() && std::stoull(length) > 0) request_.hasBody = true;
  // "close" wins over "keep-alive"; without either, HTTP/1.1 stays open and HTTP/1.0 closes.
  request_.keepAlive = !closes && (request_.minor >= 1 || keepsAlive);
  return ParseTarget();
}

HttpRequestParser::State HttpRequestParser::ParseTarget() {
  std::string_view target = request_.target;
  if (!std::all_of(target.begin(), target.end(), [](char c) { return c > 0x20 && c < 0x7F; }))
    return Refuse(400, "a target with a character it may not have");
  if (target == "*") {
    if (request_.method != "OPTIONS") return Refuse(400, "the target * is for OPTIONS");
    // The path stays empty, as there is none to decode.
    return State::kComplete;
  }
  // The absolute form names this server too; only its path counts.
  for (std::string_view scheme : {"http://", "https://"}) {
    if (target.size() < scheme.size() || !EqualsIgnoringCase(target.substr(0, scheme.size()), scheme)) continue;
    target.remove_prefix(scheme.size());
    const std::size_t path = target.find_first_of("/?");
    target = path == std::string_view::npos || target[path] == '?' ? std::string_view("/") : target.substr(path);
  }
  if (!target.starts_with('/')) return Refuse(400, "a target that is not a path");
  // The query is cut before decoding, so an escaped "%3F" remains part of the path.
  target = target.substr(0, target.find('?'));
  if (target.find('#') != std::string_view::npos) return Refuse(400, "a target with a fragment");
  for (std::size_t i = 0; i < target.size(); ++i) {
    if (target[i] != '%') {
      request_.path += target[i];
      continue;
    }
    // Both digits must lie within the target; "%4" at its end is refused. "%2F" gives 2 * 16 + 15
    // = 47, a slash. The path is decoded once, here, so HttpFileServer::Resolve sees "%2e%2e" as
    // ".." and "%00" as a NUL, and rejects both.
    const int high = i + 2 < target.size() ? HexValue(target[i + 1]) : -1;
    const int low = i + 2 < target.size() ? HexValue(target[i + 2]) : -1;
    if (high < 0 || low < 0) return Refuse(400, "a bad percent escape");
    request_.path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return State::kComplete;
}

}  // namespace Holmfast
