// The LZMA-alone form decoded in memory (LZMAHelper::Decompress): bad input
// is an LzmaError, never more output than the ceiling, and what decodes with
// a recorded length has exactly that length.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "patch/Lzma.h"

namespace {
// Small, so that a stream which expands a lot reaches it quickly.
constexpr std::uint64_t kCeiling = 1u << 20;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  Holmfast::LZMAHelper::maxDecodedBytes = kCeiling;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> decoded;
  try {
    decoded = Holmfast::LZMAHelper::Decompress({data, size});
  } catch (const Holmfast::LzmaError&) {
    return 0;
  }
  fuzz::Check(decoded.size() <= kCeiling, "an in-memory decode stays below the ceiling");
  const Holmfast::LzmaHeader header = Holmfast::LzmaHeader::Parse({data, size}).value();
  fuzz::Check(header.lengthUnknown() || decoded.size() == header.length, "a decoded stream has its recorded length");
  return 0;
}
