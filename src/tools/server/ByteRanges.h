#pragma once
// The parts of a file that a Range header asks for, as the file server
// answers them: byte ranges only (any other unit, or a header that does not
// parse, is ignored and the whole file served); ranges cut at the end of the
// file; ranges that name no byte of it dropped, and a header left with none
// unsatisfiable; overlapping and adjacent ranges merged, so no answer is
// larger than the file and its part headers. More parts than kMaxParts after
// merging are not worth their headers: the whole file is served instead.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Holmfast {

struct ByteRange {
  std::uint64_t first = 0, last = 0;  // both included
  std::uint64_t size() const { return last - first + 1; }
  bool operator==(const ByteRange&) const = default;
};

struct ByteRanges {
  static constexpr std::size_t kMaxParts = 64;

  enum class Kind { kWhole, kParts, kUnsatisfiable };
  Kind kind = Kind::kWhole;
  std::vector<ByteRange> parts;  // kParts: in file order, apart from each other

  static ByteRanges Parse(std::string_view header, std::uint64_t fileSize);
};

}  // namespace Holmfast
