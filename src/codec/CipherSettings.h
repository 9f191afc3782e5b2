#pragma once
// Settings of the script and message cipher. The built-in key is what
// Chlxor::Init keys the table with; the game server and the packaging tool
// must use the same one, so it is a setting with a default rather than a
// literal inside the cipher.
#include <cstdint>
#include <optional>
#include <string_view>

namespace Holmfast {

struct CipherSettings {
  static constexpr std::uint32_t kDefaultBuiltInKey = 0x48F1A7D3u;
  // Overrides the built-in key: decimal ("1223796691") or hex ("0x48F1A7D3").
  static constexpr const char* kKeyVariable = "HOLMFAST_CIPHER_KEY";

  std::uint32_t builtInKey = kDefaultBuiltInKey;

  // The defaults, with the environment's override applied. A value that is
  // not a 32-bit number is logged and ignored.
  static CipherSettings FromEnvironment();

  // The process's settings: FromEnvironment() on first use, then whatever
  // code sets. Change them at start-up on the main thread, before Init.
  static CipherSettings& Current();

  // A 32-bit unsigned number in decimal or with a "0x"/"0X" prefix in hex;
  // nothing for anything else (signs, blanks, overflow, trailing text).
  static std::optional<std::uint32_t> ParseKey(std::string_view text);
};

}  // namespace Holmfast
