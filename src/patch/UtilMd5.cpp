#include "patch/UtilMd5.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/Log.h"

namespace Holmfast::Util {
namespace {

std::string Hex(const unsigned char* digest, unsigned size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text(size * 2, '0');
  for (unsigned i = 0; i < size; ++i) {
    text[2 * i] = digits[digest[i] >> 4];
    text[2 * i + 1] = digits[digest[i] & 15];
  }
  return text;
}

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

std::string Md5Of(const void* data, std::size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_Digest(data, size, digest, &length, EVP_md5(), nullptr);
  return Hex(digest, length);
}

}  // namespace

std::string md5(const std::string& source) { return Md5Of(source.data(), source.size()); }

std::string md5(std::span<const std::uint8_t> bytes) { return Md5Of(bytes.data(), bytes.size()); }

std::string md5file(const std::string& file, std::int64_t& length) {
  length = 0;
  std::unique_ptr<std::FILE, decltype(&std::fclose)> f(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!f) {
    if (errno != ENOENT) engine::Log::Error("md5file " + file + ": " + std::strerror(errno));
    return "";
  }
  DigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr);
  unsigned char buffer[1 << 16];
  std::int64_t total = 0;
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) {
    EVP_DigestUpdate(context.get(), buffer, n);
    total += static_cast<std::int64_t>(n);
  }
  if (std::ferror(f.get())) {
    engine::Log::Error("md5file " + file + ": read error");
    return "";
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  EVP_DigestFinal_ex(context.get(), digest, &size);
  length = total;
  return Hex(digest, size);
}

}  // namespace Holmfast::Util
