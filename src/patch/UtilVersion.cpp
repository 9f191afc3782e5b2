#include "patch/UtilVersion.h"

#include <algorithm>
#include <charconv>

namespace Holmfast {
namespace version_text {

std::vector<std::string> Split(std::string_view version) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = version.find('.', start);
    if (dot == std::string_view::npos) {
      parts.emplace_back(version.substr(start));
      return parts;
    }
    parts.emplace_back(version.substr(start, dot - start));
    start = dot + 1;
  }
}

bool TryParseInt32(std::string_view text, std::int32_t& value) {
  // from_chars takes "-" but not "+"; a lone sign or a sign before a sign is
  // no number either way.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  std::int32_t parsed = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, 10);
  if (ec != std::errc{} || end != text.data() + text.size()) return false;
  value = parsed;
  return true;
}

std::int32_t ParseInt32(std::string_view text) {
  std::int32_t value = 0;
  if (!TryParseInt32(text, value)) throw NumberFormatError("not a 32-bit decimal integer: \"" + std::string(text) + "\"");
  return value;
}

std::string Increment(std::int32_t value) { return std::to_string(static_cast<std::int64_t>(value) + 1); }

}  // namespace version_text

namespace Util {

bool CompareVersion(const std::string& oldver, const std::string& newver) {
  std::vector<std::string> oldParts = version_text::Split(oldver);
  std::vector<std::string> newParts = version_text::Split(newver);
  std::size_t n = std::max(oldParts.size(), newParts.size());
  // Both lists are parsed whole before comparing, so a bad part anywhere is
  // reported even when an earlier part already decides.
  std::vector<std::int32_t> oldNums(n, 0), newNums(n, 0);
  for (std::size_t i = 0; i < oldParts.size(); ++i) oldNums[i] = version_text::ParseInt32(oldParts[i]);
  for (std::size_t i = 0; i < newParts.size(); ++i) newNums[i] = version_text::ParseInt32(newParts[i]);
  for (std::size_t i = 0; i < n; ++i)
    if (oldNums[i] != newNums[i]) return oldNums[i] < newNums[i];
  return false;
}

}  // namespace Util
}  // namespace Holmfast
