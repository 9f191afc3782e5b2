/*
 * Makes a uniquely named folder, removes it on destruction, and reads and writes files by paths
 * relative to it; FilesBelow turns a folder into a map that can be compared with another.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {
namespace fs = std::filesystem;

TempDir::TempDir() {
  // mkdtemp replaces the six X in place, so it needs a writable string, which afterwards holds the
  // real path.
  std::string pattern = (fs::temp_directory_path() / "holmfast-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code remove_all reports a file system error instead of throwing, which in a
  // destructor would end the process.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string TempDir::operator/(std::string_view relative) const { return path_ + "/" + std::string(relative); }

std::string TempDir::Write(std::string_view relative, std::string_view content) const {
  std::string full = *this / relative;
  fs::create_directories(fs::path(full).parent_path());
  std::ofstream(full, std::ios::binary) << content;
  return full;
}

std::string TempDir::Read(std::string_view relative) const {
  std::ifstream in(*this / relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

FileTree FilesBelow(const std::string& root) {
  FileTree out;
  if (!fs::exists(root)) return out;
  for (auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      out[entry.path().lexically_relative(root).generic_string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  return out;
}

}  // namespace testing_support
