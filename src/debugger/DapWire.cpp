/*
 * Cuts a byte stream into JSON messages and puts the header on those going out. Next works on the
 * start of the buffer that Feed fills: it looks for the end of the header, reads the length, and
 * removes header and body together once both are there. Until then the buffer stays as it is, so a
 * later call starts over with more bytes.
 */
#include "debugger/DapWire.h"

#include <cctype>
#include <charconv>

namespace debugger {

static bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::optional<nlohmann::json> DapReader::Next(std::string& error) {
  const std::size_t end = buffer_.find("\r\n\r\n");
  if (end == std::string::npos) {
    // While no end of a header comes, the buffer would go on growing without this bound.
    if (buffer_.size() > 4096) error = "a message header longer than 4096 bytes";
    return std::nullopt;
  }
  std::optional<std::size_t> length;
  std::string_view header(buffer_.data(), end);
  while (!header.empty()) {
    const std::size_t eol = header.find("\r\n");
    std::string_view line = header.substr(0, eol);
    header = eol == std::string_view::npos ? std::string_view() : header.substr(eol + 2);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      error = "a header line without ':'";
      return std::nullopt;
    }
    if (!EqualsNoCase(line.substr(0, colon), "Content-Length")) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    std::size_t n = 0;
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // The whole value must be digits: "12x" stops from_chars at the x, and "-1" or an empty value
    // does not parse.
    if (ec != std::errc() || ptr != value.data() + value.size() || value.empty() || n > kMaxBody) {
      error = "a bad Content-Length: " + std::string(value);
      return std::nullopt;
    }
    length = n;
  }
  if (!length) {
    error = "a message header without Content-Length";
    return std::nullopt;
  }
  // With "Content-Length: 2" the header ends at 17, the body starts at 21, and the message is
  // complete at 23 bytes.
  const std::size_t start = end + 4;
  if (buffer_.size() - start < *length) return std::nullopt;
  auto message = nlohmann::json::parse(buffer_.begin() + static_cast<std::ptrdiff_t>(start),
                                       buffer_.begin() + static_cast<std::ptrdiff_t>(start + *length), nullptr, false);
  buffer_.erase(0, start + *length);
  if (message.is_discarded() || !message.is_object()) {
    error = "a message body that is not a JSON object";
    return std::nullopt;
  }
  return message;
}

std::string FrameMessage(const nlohmann::json& message) {
  // Lua strings may hold invalid UTF-8, on which dump would throw by default; here it is replaced.
  const std::string body = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace debugger
