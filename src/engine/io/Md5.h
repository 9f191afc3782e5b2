#pragma once
// MD5 as 32 lower-case hex digits: the hash bundle manifests, patch lists and
// scripts compare files by. Empty when libcrypto is missing.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace engine {

std::string Md5Hex(std::span<const std::uint8_t> bytes);
std::string Md5Hex(std::string_view text);
// A digest's bytes as lower-case hex digits.
std::string HexDigits(std::span<const unsigned char> digest);

// The digest of bytes given in parts, as a file is read.
class Md5 {
 public:
  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  void Update(std::span<const std::uint8_t> bytes);
  // The digest of everything given; ends the digest.
  std::string Hex();

 private:
  evp_md_ctx_st* context_ = nullptr;
};

}  // namespace engine
