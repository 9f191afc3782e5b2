#pragma once
// UTF-8, read and written one way everywhere: message strings, labels,
// script helpers, protocol strings and the console.
//
// Well-formed is what Unicode defines: no overlong forms, no surrogates
// (U+D800..U+DFFF), nothing above U+10FFFF, no stray or missing
// continuation bytes. Reading replaces each maximal malformed part (the
// longest start of a sequence that could still have become well-formed, or
// else one byte) with one U+FFFD, the practice of the Unicode standard and
// of the web's decoders, so a peer or a script sees the same characters
// whichever of them decodes. Validation refuses the same inputs.
//
// Inline: the byte buffer reads and writes every message string through it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::utf8 {

inline constexpr char32_t kReplacement = U'\uFFFD';
inline constexpr std::string_view kReplacementBytes = "\xEF\xBF\xBD";

// One character of a text.
struct Char {
  char32_t code = kReplacement;  // kReplacement when malformed
  std::size_t length = 1;        // bytes it takes: at least 1
  bool valid = false;
};

// The character starting at byte i of s (i < s.size()).
inline Char Next(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t lead = byte(i);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length;
  char32_t code;
  std::uint8_t lo = 0x80, hi = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu;
    if (lead == 0xE0) lo = 0xA0;  // overlong below
    if (lead == 0xED) hi = 0x9F;  // surrogates above
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u;
    if (lead == 0xF0) lo = 0x90;  // overlong below
    if (lead == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return {};  // a continuation byte, C0, C1 or F5..FF
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (i + k >= s.size()) return {kReplacement, k, false};
    const std::uint8_t c = byte(i + k);
    if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return {kReplacement, k, false};
    code = (code << 6) | (c & 0x3Fu);
  }
  return {code, length, true};
}

inline bool IsValid(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const Char c = Next(s, i);
    if (!c.valid) return false;
    i += c.length;
  }
  return true;
}

// s with each malformed part replaced by U+FFFD; well-formed text is copied as it is.
inline std::string Sanitized(std::string_view s) {
  std::string out;
  std::size_t copied = 0;  // s up to here is in out
  bool replaced = false;
  for (std::size_t i = 0; i < s.size();) {
    const Char c = Next(s, i);
    if (!c.valid) {
      out.append(s.substr(copied, i - copied)).append(kReplacementBytes);
      copied = i + c.length;
      replaced = true;
    }
    i += c.length;
  }
  if (!replaced) return std::string(s);
  out.append(s.substr(copied));
  return out;
}

// Appends the bytes of c; a surrogate or a value above U+10FFFF appends U+FFFD.
inline void Append(std::string& out, char32_t c) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

inline std::string Encode(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) Append(out, c);
  return out;
}

// How many bytes the first `count` characters of s take (all of s when it
// has fewer); a malformed part counts as the one character it reads as.
inline std::size_t PrefixBytes(std::string_view s, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < count && i < s.size(); ++n) i += Next(s, i).length;
  return i;
}

}  // namespace engine::utf8
