/*
 * Turns a Range header into a merged list of file parts, a verdict that none of them exist, or the
 * plain answer to send the whole file. Parse splits the list at commas, reads each element against
 * the file size into `wanted`, then sorts and merges. A range that ends before it starts gives up
 * the entire header, while one past the end of the file is only skipped.
 */
#include "tools/server/ByteRanges.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace Holmfast {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Digits as a number; one beyond the largest is the largest, which names a
// byte past any file.
std::optional<std::uint64_t> Number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // The test comes before the multiplication, which could otherwise wrap; once at the largest
    // value, further digits leave it there.
    value = value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10 ? std::numeric_limits<std::uint64_t>::max()
                                                                             : value * 10 + digit;
  }
  return value;
}

}  // namespace

ByteRanges ByteRanges::Parse(std::string_view header, std::uint64_t fileSize) {
  const ByteRanges whole;
  header = Trim(header);
  const std::size_t equals = header.find('=');
  if (equals == std::string_view::npos) return whole;
  const std::string_view unit = Trim(header.substr(0, equals));
  if (unit.size() != 5 ||
      !std::equal(unit.begin(), unit.end(), "bytes", [](char a, char b) { return (a | 0x20) == b; }))
    return whole;

  std::vector<ByteRange> wanted;
  bool any = false;
  for (std::string_view set = header.substr(equals + 1); !set.empty();) {
    const std::size_t comma = std::min(set.find(','), set.size());
    const std::string_view spec = Trim(set.substr(0, comma));
    set.remove_prefix(std::min(comma + 1, set.size()));
    if (spec.empty()) continue;  // a list may have empty elements
    any = true;
    const std::size_t dash = spec.find('-');
    if (dash == std::string_view::npos) return whole;
    const auto first = Number(spec.substr(0, dash));
    const auto last = Number(spec.substr(dash + 1));
    if (!first) {
      // The last N bytes; a suffix longer than the file is all of it.
      if (!last) return whole;
      // In a 1000 byte file "-200" gives 800 to 999. "-0" adds nothing but has still set `any`.
      if (*last > 0 && fileSize > 0) wanted.push_back({fileSize - std::min(*last, fileSize), fileSize - 1});
      continue;
    }
    if (last && *last < *first) return whole;
    // Passing this test means fileSize is at least 1, so fileSize - 1 cannot wrap.
    if (*first < fileSize) wanted.push_back({*first, std::min(last.value_or(fileSize - 1), fileSize - 1)});
  }
  if (!any) return whole;
  if (wanted.empty()) return {Kind::kUnsatisfiable, {}};

  std::sort(wanted.begin(), wanted.end(), [](const ByteRange& a, const ByteRange& b) { return a.first < b.first; });
  ByteRanges ranges{Kind::kParts, {wanted.front()}};
  // Sorted by start, a range can only touch the last part kept. In a 1000 byte file 0-99, 100-199
  // and 500- become 0 to 199 and 500 to 999. Taking the larger end matters when one range lies
  // inside another.
  for (const ByteRange& next : wanted) {
    ByteRange& current = ranges.parts.back();
    if (next.first <= current.last + 1)
      current.last = std::max(current.last, next.last);
    else
      ranges.parts.push_back(next);
  }
  if (ranges.parts.size() > kMaxParts) return whole;
  return ranges;
}

}  // namespace Holmfast
