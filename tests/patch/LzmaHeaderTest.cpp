// The 13 bytes before an LZMA stream: what Parse reads from them (or that
// there are too few), what Write gives back, and the one unknown length.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "patch/Lzma.h"
#include "patch/LzmaHeader.h"

using namespace Holmfast;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Of(const LzmaHeader& header) {
  const auto bytes = header.Write();
  return Bytes(bytes.begin(), bytes.end());
}
Bytes Header(std::uint8_t properties, std::uint32_t dictionary, std::uint64_t length) {
  return Of({properties, dictionary, length});
}

// The decoder's error for `packed`, or "" when it decodes.
std::string DecodeError(const Bytes& packed) {
  try {
    LZMAHelper::Decompress(packed);
    return "";
  } catch (const LzmaError& e) {
    return e.what();
  }
}

TEST(LzmaHeaderTest, ParseReadsTheThirteenBytesOrNothing) {
  const Bytes abc = {0x5D, 0x00, 0x00, 0x40, 0x00, 0x03, 0, 0, 0, 0, 0, 0, 0};
  Bytes withStream = abc;
  withStream.insert(withStream.end(), {0x00, 0x30, 0x98});
  struct Case {
    const char* name;
    Bytes bytes;
    std::optional<LzmaHeader> header;
    std::optional<std::uint64_t> knownLength;
    bool unknown;
  } cases[] = {
      {"empty", {}, std::nullopt, std::nullopt, false},
      {"one byte short", Bytes(abc.begin(), abc.end() - 1), std::nullopt, std::nullopt, false},
      {"ours for \"abc\"", abc, LzmaHeader{0x5D, 1u << 22, 3}, 3, false},
      {"the stream after it is not read", withStream, LzmaHeader{0x5D, 1u << 22, 3}, 3, false},
      {"empty input", Header(0x5D, 1u << 22, 0), LzmaHeader{0x5D, 1u << 22, 0}, 0, false},
      {"unknown: all bits set", Bytes{0x5D, 0, 0, 0x80, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       LzmaHeader{0x5D, 1u << 23, ~std::uint64_t{0}}, std::nullopt, true},
      {"largest length", Header(0, 0xFFFFFFFF, INT64_MAX), LzmaHeader{0, 0xFFFFFFFF, INT64_MAX},
       std::uint64_t{INT64_MAX}, false},
      // A negative length is no length and not the unknown one either.
      {"top bit only", Header(0x5D, 0, std::uint64_t{1} << 63), LzmaHeader{0x5D, 0, std::uint64_t{1} << 63},
       std::nullopt, false},
      {"all bits but the lowest", Header(0x5D, 0, ~std::uint64_t{1}), LzmaHeader{0x5D, 0, ~std::uint64_t{1}},
       std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<LzmaHeader> h = LzmaHeader::Parse(c.bytes);
    ASSERT_EQ(h.has_value(), c.header.has_value());
    if (!h) continue;
    EXPECT_EQ(h->properties, c.header->properties);
    EXPECT_EQ(h->dictionarySize, c.header->dictionarySize);
    EXPECT_EQ(h->length, c.header->length);
    EXPECT_EQ(h->knownLength(), c.knownLength);
    EXPECT_EQ(h->lengthUnknown(), c.unknown);
    EXPECT_EQ(Of(*h), Bytes(c.bytes.begin(), c.bytes.begin() + 13));
  }
}

TEST(LzmaHeaderTest, TheDefaultsAreWhatWeWrite) {
  const Bytes ours = Of({.length = 3});
  EXPECT_EQ(ours, (Bytes{0x5D, 0x00, 0x00, 0x40, 0x00, 0x03, 0, 0, 0, 0, 0, 0, 0}));
  const Bytes packed = LZMAHelper::Compress(Bytes{'a', 'b', 'c'});
  EXPECT_EQ(Bytes(packed.begin(), packed.begin() + 13), ours);
  EXPECT_TRUE(LzmaHeader{}.lengthUnknown());
}

TEST(LzmaHeaderTest, PropertiesByteGivesTheCoderSettings) {
  struct Case {
    std::uint8_t byte;
    bool inRange;
    std::uint32_t lc, lp, pb;
  } cases[] = {
      {0x5D, true, 3, 0, 2},
      {0, true, 0, 0, 0},
      {(4 * 5 + 4) * 9 + 8, true, 8, 4, 4},  // 224, the largest
      {225, false, 0, 0, 5},
      {(0 * 5 + 1) * 9 + 4, true, 4, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    const LzmaHeader h{.properties = c.byte};
    EXPECT_EQ(h.propertiesInRange(), c.inRange);
    if (!c.inRange) continue;
    EXPECT_EQ(h.lc(), c.lc);
    EXPECT_EQ(h.lp(), c.lp);
    EXPECT_EQ(h.pb(), c.pb);
  }
}

// The patch unpacker once took any length but all bits set as a length, and
// the pack tool any length with the top bit clear; the decoder decides:
// all bits set asks for an end marker, any other negative length is refused.
TEST(LzmaHeaderTest, OnlyAllBitsSetIsTheUnknownLength) {
  const Bytes packed = LZMAHelper::Compress(Bytes(1000, 'x'));
  auto withLength = [&](std::uint64_t length) {
    LzmaHeader h = LzmaHeader::Parse(packed).value();
    h.length = length;
    Bytes b = Of(h);
    b.insert(b.end(), packed.begin() + 13, packed.end());
    return b;
  };
  EXPECT_EQ(DecodeError(withLength(1000)), "");
  EXPECT_EQ(DecodeError(withLength(~std::uint64_t{1})), "LZMA: negative length in the header");
  EXPECT_EQ(DecodeError(withLength(std::uint64_t{1} << 63)), "LZMA: negative length in the header");
  // Unknown: the stream must end with an end marker, and ours has none.
  EXPECT_TRUE(DecodeError(withLength(~std::uint64_t{0})).starts_with("LZMA: stream ends before its end marker"));
}

}  // namespace
