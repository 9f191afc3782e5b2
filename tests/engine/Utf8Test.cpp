// UTF-8 as the whole host reads and writes it: the boundaries of each
// sequence length, overlong forms, surrogates, values above U+10FFFF and
// cut sequences, each malformed part one U+FFFD.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Utf8.h"

namespace {

namespace utf8 = engine::utf8;

// The characters s reads as: code points, and U+FFFD for malformed parts.
std::u32string Read(std::string_view s) {
  std::u32string out;
  // Each step moves on by the length of what was read, malformed or not, so a length of 0 would
  // never end the loop.
  for (std::size_t i = 0; i < s.size();) {
    const utf8::Char c = utf8::Next(s, i);
    out += c.code;
    i += c.length;
  }
  return out;
}

constexpr char32_t R = utf8::kReplacement;

TEST(Utf8Test, WellFormedTextReadsAsItsCharacters) {
  struct Case {
    const char* name;
    // A std::string can hold a NUL: that case gives its length, 4, because a plain literal would
    // be cut to "a".
    std::string bytes;
    std::u32string chars;
  } cases[] = {
      {"empty", "", U""},
      {"ASCII, NUL included", std::string("a\0~\x7F", 4), std::u32string(U"a\0~\x7F", 4)},
      {"two bytes, lowest", "\xC2\x80", U"\u0080"},
      {"two bytes, highest", "\xDF\xBF", U"\u07FF"},
      {"three bytes, lowest", "\xE0\xA0\x80", U"\u0800"},
      {"below the surrogates", "\xED\x9F\xBF", U"\uD7FF"},
      {"above the surrogates", "\xEE\x80\x80", U"\uE000"},
      {"three bytes, highest", "\xEF\xBF\xBF", U"\uFFFF"},
      {"the replacement itself", "\xEF\xBF\xBD", U"\uFFFD"},
      {"four bytes, lowest", "\xF0\x90\x80\x80", U"\U00010000"},
      {"the highest code point", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
      {"mixed", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z", U"a\u00E9\u4E2D\U0001F600z"},
  };
  // Well-formed text must pass unchanged in both directions. For example, DF BF reads as 0x1F * 64
  // + 0x3F = 0x7FF, and encoding 0x7FF gives DF BF again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(c.bytes), c.chars);
    EXPECT_TRUE(utf8::IsValid(c.bytes));
    EXPECT_EQ(utf8::Sanitized(c.bytes), c.bytes);
    EXPECT_EQ(utf8::Encode(c.chars), c.bytes);
  }
}

// How many replacements come out depends on where a sequence stops being possible. After E0 the
// next byte must be A0 to BF, so in E0 80 AF the lead stands alone and the other two are strays:
// three replacements. E4 B8 is a correct beginning that lacks its last byte, so it is one.
TEST(Utf8Test, EachMalformedPartIsOneReplacement) {
  struct Case {
    const char* name;
    // Some literals in the cases are split because a hex escape takes in every hex digit after it:
    // "\xC2b" would be one escape, not C2 and the letter b.
    std::string bytes;
    std::u32string chars;
  } cases[] = {
      {"a stray continuation byte", "a\x80z", {U'a', R, U'z'}},
      {"two stray continuation bytes", "\x80\xBF", {R, R}},
      {"C0 and C1 start nothing", "\xC0\xC1", {R, R}},
      {"an overlong NUL", "\xC0\x80", {R, R}},
      {"an overlong slash in three bytes", "\xE0\x80\xAF", {R, R, R}},
      {"an overlong in four bytes", "\xF0\x8F\xBF\xBF", {R, R, R, R}},
      {"a surrogate", "\xED\xA0\x80", {R, R, R}},
      {"the last surrogate", "\xED\xBF\xBF", {R, R, R}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"F5 starts nothing", "\xF5\x80\x80\x80", {R, R, R, R}},
      {"FF", "\xFF", {R}},
      // A cut sequence is one part, however much of it there is.
      {"two of three bytes at the end", "a\xE4\xB8", {U'a', R}},
      {"three of four bytes at the end", "\xF0\x9F\x98", {R}},
      {"a cut sequence before ASCII", "\xE4\xB8z", {R, U'z'}},
      {"a cut sequence before another", "\xE4\xB8\xE4\xB8\xAD", {R, U'\u4E2D'}},
      {"a lead byte at the end", "ab\xC3", {U'a', U'b', R}},
      // The example of the Unicode standard: 61 F1 80 80 E1 80 C2 62 80 63 80 BF 64.
      {"the standard's example", "a\xF1\x80\x80\xE1\x80\xC2" "b\x80" "c\x80\xBF" "d",
       {U'a', R, R, R, U'b', R, U'c', R, R, U'd'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(c.bytes), c.chars);
    EXPECT_FALSE(utf8::IsValid(c.bytes));
    // Sanitizing must agree with reading: the result is the characters read, with each replacement
    // written as EF BF BD.
    EXPECT_EQ(utf8::Sanitized(c.bytes), utf8::Encode(c.chars));
    EXPECT_TRUE(utf8::IsValid(utf8::Sanitized(c.bytes)));
  }
}

// Surrogates, D800 to DFFF, and values above 10FFFF become EF BF BD, while their neighbours D7FF,
// E000 and 10FFFF keep their own bytes.
TEST(Utf8Test, EncodingWritesWhatCannotBeTextAsTheReplacement) {
  struct Case {
    char32_t code;
    std::string bytes;
  } cases[] = {
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xD7FF, "\xED\x9F\xBF"},
      {0xD800, "\xEF\xBF\xBD"},
      {0xDFFF, "\xEF\xBF\xBD"},
      {0xE000, "\xEE\x80\x80"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, "\xEF\xBF\xBD"},
      {0xFFFFFFFF, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    // The string starts non-empty to show that Append adds to it and does not overwrite it.
    std::string out = "x";
    utf8::Append(out, c.code);
    // The cast makes the code print as a hex number, since a char32_t cannot be streamed to a
    // narrow stream in C++20.
    EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<std::uint32_t>(c.code);
  }
}

// The result is the size in bytes of the first count characters, so cutting there never splits
// one: two characters of "a中b" are 1 + 3 = 4 bytes. A count beyond the end gives the whole size,
// as 5 does for "abc". Malformed parts count as reading divides them.
TEST(Utf8Test, PrefixBytesCountsCharactersNotBytes) {
  struct Case {
    std::string text;
    std::size_t count, bytes;
  } cases[] = {
      {"", 3, 0},
      {"abc", 0, 0},
      {"abc", 2, 2},
      {"abc", 5, 3},
      {"中文字", 2, 6},
      {"a中b", 2, 4},
      {"\xF0\x9F\x98\x80z", 1, 4},
      {"\x80\x80\x80", 2, 2},         // each stray byte is a character
      {"\xE4\xB8\xE4\xB8\xAD", 1, 2},  // the cut sequence is one
      {"ab\xE4\xB8", 3, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(utf8::PrefixBytes(c.text, c.count), c.bytes) << c.text << " " << c.count;
}

}  // namespace
