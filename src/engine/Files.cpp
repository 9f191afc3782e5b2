/*
 * Tests paths, reads whole files and replaces files through a temporary sibling. The readers share
 * one template and report failure as an empty optional, with a reason if the caller passes a
 * string for it. The writer and the directory maker throw std::system_error instead.
 */
#include "engine/Files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace engine::files {
namespace fs = std::filesystem;

bool Exists(const std::string& path) {
  std::error_code ec;
  // The error_code overload turns a failed lookup into false rather than an exception.
  return !path.empty() && fs::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

template <class Container>
static std::optional<Container> ReadAll(const std::string& path, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (error) *error = path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  Container data;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.insert(data.end(), buffer, buffer + n);
  // fread returns 0 both at the end and on an error, so ferror decides; an empty file gives an
  // empty container, not nullopt.
  bool failed = std::ferror(f);
  std::fclose(f);
  if (failed) {
    if (error) *error = path + ": read error";
    return std::nullopt;
  }
  return data;
}

std::optional<std::string> ReadText(const std::string& path) { return ReadAll<std::string>(path, nullptr); }
std::optional<std::string> ReadText(const std::string& path, std::string& error) {
  return ReadAll<std::string>(path, &error);
}
std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& path) {
  return ReadAll<std::vector<std::uint8_t>>(path, nullptr);
}

void WriteAtomic(const std::string& path, std::string_view content) {
  static std::atomic<unsigned> counter{0};
  // The pid keeps processes apart and the counter keeps calls apart: the first write by pid 812 to
  // a.txt uses a.txt.tmp-812-0.
  std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) throw std::system_error(errno, std::generic_category(), "cannot create " + temp);
  bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  ok = std::fflush(f) == 0 && ok;
  // With `&& ok` on the right, the call runs even after an earlier failure. The sync must precede
  // the rename, or a crash could leave the target's name on unwritten data.
  ok = ::fsync(::fileno(f)) == 0 && ok;
  int savedErrno = errno;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::remove(temp.c_str());
    throw std::system_error(savedErrno ? savedErrno : EIO, std::generic_category(), "cannot write " + path);
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    std::remove(temp.c_str());
    throw std::system_error(ec, "cannot replace " + path);
  }
}

void CreateDirectories(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec && !fs::is_directory(path)) throw std::system_error(ec, "cannot create directory " + path);
}

}  // namespace engine::files
