// UPK extraction from bytes (UPKExtra::ExtraUPKFromBytes).
#include <cstddef>
#include <cstdint>

#include "UpkExtraction.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  // The span is used twice: the lambda extracts it, and CheckExtraction reads its table to know
  // which files and contents to expect.
  fuzz::CheckExtraction(bytes, [&](const std::string& out) {
    Holmfast::UPKExtra::ExtraUPKFromBytes(bytes, out, nullptr);
  });
  return 0;
}
