/*
 * Computes MD5 through the libcrypto table: the constructor prepares a context, Update feeds it
 * and Hex closes it. Without the library context_ stays null, Update does nothing and Hex returns
 * an empty string, so callers must treat an empty result as "no digest".
 */
#include "engine/io/Md5.h"

#include "engine/io/LibCrypto.h"

namespace engine {

Md5::Md5() {
  if (const LibCryptoFunctions* f = LibCrypto()) {
    context_ = f->EVP_MD_CTX_new();
    // A context that fails to initialise is freed at once, so a non-null context_ has been set up
    // for MD5.
    if (context_ && !f->EVP_DigestInit_ex(context_, f->EVP_md5(), nullptr)) {
      f->EVP_MD_CTX_free(context_);
      context_ = nullptr;
    }
  }
}

// A context exists only once the library is open.
Md5::~Md5() {
  if (context_) LibCrypto()->EVP_MD_CTX_free(context_);
}

void Md5::Update(std::span<const std::uint8_t> bytes) {
  if (context_) LibCrypto()->EVP_DigestUpdate(context_, bytes.data(), bytes.size());
}

std::string Md5::Hex() {
  if (!context_) return "";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (!LibCrypto()->EVP_DigestFinal_ex(context_, digest, &length)) return "";
  return HexDigits(std::span<const unsigned char>(digest, length));
}

std::string Md5Hex(std::span<const std::uint8_t> bytes) {
  Md5 md5;
  md5.Update(bytes);
  return md5.Hex();
}

std::string HexDigits(std::span<const unsigned char> digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex(digest.size() * 2, '0');
  for (std::size_t i = 0; i < digest.size(); ++i) {
    // High four bits first: 0x3f gives 3 and 15, written "3f".
    hex[2 * i] = kDigits[digest[i] >> 4];
    hex[2 * i + 1] = kDigits[digest[i] & 15];
  }
  return hex;
}

std::string Md5Hex(std::string_view text) {
  return Md5Hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace engine
