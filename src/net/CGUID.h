#pragma once
// A 16-byte identifier with the usual 8-4-4-4-12 text form.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace MyTools {

class CGUID {
 public:
  CGUID() = default;
  // Reads "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (either case). Text that is
  // not 36 characters in five "-"-separated groups leaves the identifier all
  // zero; a non-hexadecimal character, or a group too short or too wide for
  // its field, throws std::invalid_argument.
  explicit CGUID(std::string_view strguid);

  // Upper-case hexadecimal in groups of 8, 4, 4, 4 and 12 digits.
  std::string toString() const;

  bool operator==(const CGUID&) const = default;

  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  std::array<uint8_t, 8> data4{};
};

}  // namespace MyTools
