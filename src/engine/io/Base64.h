#pragma once
// Base64 in the standard alphabet with padding, through libcrypto.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Empty when libcrypto is missing, or for more bytes than it encodes at once (1.5 GiB).
std::string EncodeBase64(std::span<const std::uint8_t> bytes);
// Line breaks and blanks are skipped; nothing for text that is not Base64
// (or when libcrypto is missing).
std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text);

}  // namespace engine
