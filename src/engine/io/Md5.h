#pragma once
// MD5 as 32 lower-case hex digits: the hash bundle manifests, patch lists and
// scripts compare files by.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

std::string Md5Hex(std::span<const std::uint8_t> bytes);
std::string Md5Hex(std::string_view text);
// A digest's bytes as lower-case hex digits.
std::string HexDigits(std::span<const unsigned char> digest);

}  // namespace engine
