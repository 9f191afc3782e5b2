#pragma once
// A temporary folder for one test, removed with everything in it afterwards.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string operator/(std::string_view relative) const;
  // Writes a file below the folder, creating its parent folders.
  std::string Write(std::string_view relative, std::string_view content) const;
  std::string Read(std::string_view relative) const;

 private:
  std::string path_;
};

// Every file below `root`: its path relative to root ("a/b.txt") -> its bytes.
// Empty when root does not exist.
using FileTree = std::map<std::string, std::string>;
FileTree FilesBelow(const std::string& root);

}  // namespace testing_support
