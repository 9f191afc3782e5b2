#pragma once
// The Debug Adapter Protocol's framing: each message is a JSON object after
// a header of "Content-Length: N" lines ended by an empty line (CRLF).
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace debugger {

// Cuts messages out of the bytes of a stream as they come.
class DapReader {
 public:
  // Largest body taken; a longer one is a protocol error.
  static constexpr std::size_t kMaxBody = 16 * 1024 * 1024;

  void Feed(std::string_view bytes) { buffer_.append(bytes); }
  // The next complete message, or nothing yet. A malformed header or body
  // sets `error` (the stream cannot be read further) and returns nothing.
  std::optional<nlohmann::json> Next(std::string& error);

 private:
  std::string buffer_;
};

// A message with its header, ready to be sent.
std::string FrameMessage(const nlohmann::json& message);

}  // namespace debugger
