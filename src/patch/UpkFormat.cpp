#include "patch/UpkFormat.h"

#include <cctype>

namespace Holmfast::upk {

bool IsSafeEntryPath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
  // "C:x" would name a drive on Windows.
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) return false;
  std::size_t begin = 0;
  while (begin <= path.size()) {
    std::size_t end = path.find('/', begin);
    if (end == std::string_view::npos) end = path.size();
    auto segment = path.substr(begin, end - begin);
    if (segment == ".." || (end == path.size() && segment == ".")) return false;
    begin = end + 1;
  }
  return true;
}

void PutInt32(std::vector<std::uint8_t>& out, std::int32_t value) {
  auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

std::int32_t GetInt32(const std::uint8_t* bytes) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  return static_cast<std::int32_t>(u);
}

}  // namespace Holmfast::upk
