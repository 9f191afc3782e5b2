#pragma once
// Dotted version texts ("1.2.3"): splitting, strict part parsing, and the
// numeric comparison the start-up check uses.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Holmfast {

// A version part (or counter) that had to be a 32-bit decimal integer and
// was not: empty, not digits, or out of range.
class NumberFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace version_text {

// Splits at every "." and keeps empty parts: "1..2" gives {"1", "", "2"}.
std::vector<std::string> Split(std::string_view version);

// An optional sign followed by decimal digits, within 32 bits; anything
// else throws NumberFormatError.
std::int32_t ParseInt32(std::string_view text);
// As ParseInt32, but reports failure instead of throwing.
bool TryParseInt32(std::string_view text, std::int32_t& value);

// Decimal text of value + 1, computed without overflow.
std::string Increment(std::int32_t value);

}  // namespace version_text

namespace Util {

// True when oldver is lower than newver, comparing part by part as numbers;
// a missing part counts as 0, so "1.2" equals "1.2.0". Every part of both
// texts must be a 32-bit decimal integer, else NumberFormatError.
bool CompareVersion(const std::string& oldver, const std::string& newver);

}  // namespace Util
}  // namespace Holmfast
