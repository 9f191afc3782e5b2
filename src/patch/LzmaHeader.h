#pragma once
// The 13 bytes before the stream in the compressed form of patch archives
// (".upkl") and byte arrays, the LZMA-alone layout:
//
//   properties  1 byte    (pb * 5 + lp) * 9 + lc
//   dictionary  4 bytes   dictionary size, uint32 LE
//   length      8 bytes   uncompressed length, int64 LE; all bits set is
//                         "unknown": the stream ends with an end marker
//   stream      rest      LZMA1 stream
//
// We always write lc 3, lp 0, pb 2 (0x5D), a 4 MiB dictionary and the true
// length, with no end marker. The unknown length is exactly all bits set
// (what `xz --format=lzma` writes); any other value with the top bit set is
// a negative length, which no encoder writes and the decoder refuses.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace Holmfast {

namespace lzma_form {
constexpr std::size_t kHeaderSize = 13;
constexpr std::uint8_t kPropertiesByte = 0x5D;
constexpr std::uint32_t kDictionarySize = 1u << 22;
constexpr std::uint64_t kUnknownLength = ~std::uint64_t{0};
}  // namespace lzma_form

struct LzmaHeader {
  std::uint8_t properties = lzma_form::kPropertiesByte;
  std::uint32_t dictionarySize = lzma_form::kDictionarySize;
  std::uint64_t length = lzma_form::kUnknownLength;  // the field as stored

  // The header at the start of `bytes`; absent when they are shorter.
  static std::optional<LzmaHeader> Parse(std::span<const std::uint8_t> bytes);
  std::array<std::uint8_t, lzma_form::kHeaderSize> Write() const;

  // The coder settings of the properties byte; a byte of 225 or more holds none.
  bool propertiesInRange() const { return properties < 9 * 5 * 5; }
  std::uint32_t lc() const { return properties % 9u; }
  std::uint32_t lp() const { return properties / 9u % 5u; }
  std::uint32_t pb() const { return properties / 45u; }

  bool lengthUnknown() const { return length == lzma_form::kUnknownLength; }
  // The recorded number of bytes: absent for the unknown length and for a
  // negative one.
  std::optional<std::uint64_t> knownLength() const {
    if (length >> 63) return std::nullopt;
    return length;
  }
};

}  // namespace Holmfast
