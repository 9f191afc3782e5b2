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
    // "." is refused only as the last segment: "a/./b" passes, "a/." does not.
    if (segment == ".." || (end == path.size() && segment == ".")) return false;
    begin = end + 1;
  }
  return true;
}

}  // namespace Holmfast::upk
