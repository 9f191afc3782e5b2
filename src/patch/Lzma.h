#pragma once
// The LZMA codec of patch archives (".upkl") and byte arrays, in the
// LZMA-alone form of patch/LzmaHeader.h. We write the header's defaults, 32
// fast bytes and the BT4 match finder, without an end marker. Reading also
// takes the unknown length with an end-marked stream, which is what
// `xz --format=lzma` writes.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/io/Files.h"
#include "patch/CodeProgress.h"
#include "patch/LzmaHeader.h"

namespace Holmfast {

class LzmaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace lzma_form {
constexpr std::uint32_t kFastBytes = 32;
// No LZMA1 stream yields more than about 7100 bytes per stream byte (a
// longest repeat match at the coder's cheapest probabilities), so a recorded
// length above this cannot be honest.
std::uint64_t MaxLengthFor(std::uint64_t streamBytes);
}  // namespace lzma_form

// The codec. `progress` (optional) gets SetProgress(bytes consumed, bytes
// produced) as the coder goes; counts are of the stream, without the header.
// Everything throws: LzmaError for bad input, std::system_error for files.
// Decoding refuses a length the stream could not produce and a stream that
// ends before its recorded length; output grows with what is really decoded.
class LZMAHelper {
 public:
  // The most an in-memory decode may produce (a setting): a small stream can
  // legitimately expand to gigabytes, which a phone cannot hold. Past it the
  // decode fails with an LzmaError; the file forms stream and have no ceiling.
  static inline std::uint64_t maxDecodedBytes = 256u << 20;

  static std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> data, CodeProgress* progress = nullptr);
  static std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> data, CodeProgress* progress = nullptr);

  // Files are written beside the target and renamed into place.
  // Returns the size of the input file.
  static std::int64_t CompressFile(const std::string& inPath, const std::string& outPath,
                                   CodeProgress* progress = nullptr);
  static void DecompressFile(const std::string& inPath, const std::string& outPath, CodeProgress* progress = nullptr);
  // `sync` flushes the file before its rename; nullptr for a scratch file that need not survive a power loss.
  static void DecompressToFile(std::span<const std::uint8_t> data, const std::string& outPath,
                               CodeProgress* progress = nullptr,
                               const engine::files::DiskSync* sync = &engine::files::DiskSync::System());
};

}  // namespace Holmfast
