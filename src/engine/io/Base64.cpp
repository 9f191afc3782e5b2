/*
 * Converts between bytes and Base64 text with OpenSSL's EVP functions, reached through the table
 * LibCrypto() returns. Both directions check for that table and for a length that fits the int
 * parameters, size a buffer for the largest result, then cut it to what was written.
 */
#include "engine/io/Base64.h"

#include <limits>
#include <memory>

#include "engine/io/LibCrypto.h"

namespace engine {

std::string EncodeBase64(std::span<const std::uint8_t> bytes) {
  const LibCryptoFunctions* f = LibCrypto();
  if (!f || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 4 * 3)) return "";
  // EVP_EncodeBlock writes 4 characters per 3 bytes (padded) and a NUL.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  // The count leaves out the NUL: 5 bytes get a buffer of 4 * 2 + 1 = 9, and 8 characters are
  // kept.
  const int written =
      f->EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text) {
  const LibCryptoFunctions* f = LibCrypto();
  if (!f || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2)) return std::nullopt;
  std::unique_ptr<EVP_ENCODE_CTX, decltype(f->EVP_ENCODE_CTX_free)> ctx(f->EVP_ENCODE_CTX_new(),
                                                                        f->EVP_ENCODE_CTX_free);
  if (!ctx) return std::nullopt;
  // Decoding yields at most 3 bytes per 4 characters, so the text's own length is ample.
  std::vector<std::uint8_t> out(text.size() + 4);
  f->EVP_DecodeInit(ctx.get());
  int written = 0, tail = 0;
  // Only negative results are failures; DecodeUpdate also returns 0, when it has met the end of
  // the data.
  if (f->EVP_DecodeUpdate(ctx.get(), out.data(), &written, reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size())) < 0 ||
      f->EVP_DecodeFinal(ctx.get(), out.data() + written, &tail) < 0)
    return std::nullopt;
  out.resize(static_cast<std::size_t>(written + tail));
  return out;
}

}  // namespace engine
