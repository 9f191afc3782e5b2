/*
 * Turns the dashed text form into the identifier's fields and back. The constructor splits the
 * text at its dashes and passes the groups to ParseHex, whole for the three integer fields and two
 * digits at a time through HexPair for the trailing bytes. toString prints the fields in the same
 * order.
 */
#include "net/CGUID.h"

#include <fmt/format.h>

#include <stdexcept>
#include <vector>

namespace MyTools {
namespace {

// Builds the value four bits per digit; `text` is the whole identifier and serves only the error
// message.
uint64_t ParseHex(std::string_view digits, int bits, std::string_view text) {
  const auto bad = [&](const char* why) {
    return std::invalid_argument(fmt::format("CGUID: {} in \"{}\"", why, text));
  };
  if (digits.empty()) throw bad("empty group");
  uint64_t value = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else throw bad("not a hexadecimal digit");
    value = (value << 4) | static_cast<uint64_t>(d);
    // Checked after every digit, so the value cannot outgrow 64 bits. With 16 bits, "10000"
    // reaches 65536 on its fifth digit and throws.
    if (value >> bits) throw bad("group too wide for its field");
  }
  return value;
}

// Two hex digits at `at` of `group`.
uint8_t HexPair(std::string_view group, size_t at, std::string_view text) {
  if (group.size() < at + 2) throw std::invalid_argument(fmt::format("CGUID: group too short in \"{}\"", text));
  return static_cast<uint8_t>(ParseHex(group.substr(at, 2), 8, text));
}

}  // namespace

CGUID::CGUID(std::string_view strguid) {
  if (strguid.size() != 36) return;
  std::vector<std::string_view> groups;
  size_t start = 0;
  for (size_t dash; (dash = strguid.find('-', start)) != std::string_view::npos; start = dash + 1) {
    groups.push_back(strguid.substr(start, dash - start));
  }
  // The last group has no dash after it. Two dashes in a row give an empty group, which throws
  // further down.
  groups.push_back(strguid.substr(start));
  if (groups.size() != 5) return;

  // Parse into a copy so that a throw leaves nothing half-set.
  CGUID parsed;
  parsed.data1 = static_cast<uint32_t>(ParseHex(groups[0], 32, strguid));
  parsed.data2 = static_cast<uint16_t>(ParseHex(groups[1], 16, strguid));
  parsed.data3 = static_cast<uint16_t>(ParseHex(groups[2], 16, strguid));
  // These bytes keep the order of the text: "8A2B" gives 0x8A, then 0x2B.
  parsed.data4[0] = HexPair(groups[3], 0, strguid);
  parsed.data4[1] = HexPair(groups[3], 2, strguid);
  for (size_t i = 0; i < 6; ++i) parsed.data4[2 + i] = HexPair(groups[4], 2 * i, strguid);
  *this = parsed;
}

std::string CGUID::toString() const {
  // Zero padding keeps the result at 36 characters, which the constructor reads back to an equal
  // identifier.
  return fmt::format("{:08X}-{:04X}-{:04X}-{:02X}{:02X}-{:02X}{:02X}{:02X}{:02X}{:02X}{:02X}", data1, data2, data3,
                     data4[0], data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
}

}  // namespace MyTools
