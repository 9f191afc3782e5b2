/*
 * Converts the 13-byte header between its little-endian bytes and LzmaHeader without judging the
 * values; the range checks are separate members for the decoder to call.
 */
#include "patch/LzmaHeader.h"

#include "engine/core/ByteOrder.h"

namespace Holmfast {

std::optional<LzmaHeader> LzmaHeader::Parse(std::span<const std::uint8_t> bytes) {
  // Longer input is fine: bytes after the header are ignored.
  if (bytes.size() < lzma_form::kHeaderSize) return std::nullopt;
  return LzmaHeader{bytes[0], engine::LoadLittle<std::uint32_t>(bytes.data() + 1),
                    engine::LoadLittle<std::uint64_t>(bytes.data() + 5)};
}

std::array<std::uint8_t, lzma_form::kHeaderSize> LzmaHeader::Write() const {
  std::array<std::uint8_t, lzma_form::kHeaderSize> out;
  out[0] = properties;
  engine::StoreLittle(out.data() + 1, dictionarySize);
  engine::StoreLittle(out.data() + 5, length);
  return out;
}

}  // namespace Holmfast
