/*
 * Builds an archive in two passes over a folder tree. The first lists the files and takes their
 * sizes, from which the entry table and each file's absolute offset are computed; the second
 * streams the contents behind the table in the same order. Since the table is written before the
 * contents are read, the second pass throws when a file no longer has its recorded size, and
 * Commit is not reached.
 */
#include "patch/MyPackRes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/core/ByteOrder.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace Holmfast {
namespace {
namespace fs = std::filesystem;

std::string Slashed(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// Files of a folder first, then its subfolders, each sorted by name. Linked
// folders are not followed, so a link loop cannot make the walk endless.
void ListFiles(const fs::path& folder, std::vector<fs::path>& out) {
  std::vector<fs::path> files, folders;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // Both type tests follow links. A linked folder thus matches neither branch, while a link to a
    // regular file is packed as that file.
    if (entry.is_directory() && !entry.is_symlink())
      folders.push_back(entry.path());
    else if (entry.is_regular_file())
      files.push_back(entry.path());
  }
  // Compares bytes without regard to locale, so "Z.txt" comes before "a.txt".
  auto byName = [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); };
  std::sort(files.begin(), files.end(), byName);
  std::sort(folders.begin(), folders.end(), byName);
  for (auto& f : files)
    if (f.extension() != ".meta") out.push_back(f);
  for (auto& d : folders) ListFiles(d, out);
}

constexpr std::size_t kCopyBuffer = 256 * 1024;

// A file read in pieces; throws std::system_error when it cannot be read.
class FileReader {
 public:
  explicit FileReader(const std::string& path) : path_(path), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "cannot read " + path_);
  }
  ~FileReader() { ::close(fd_); }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Up to `size` bytes; 0 at the end of the file.
  std::size_t Read(std::uint8_t* data, std::size_t size) {
    // A read interrupted by a signal is repeated instead of failing the pack.
    for (;;) {
      const ssize_t n = ::read(fd_, data, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "cannot read " + path_);
    }
  }

 private:
  std::string path_;
  int fd_;
};

}  // namespace

void MyPackRes::PackFolder(const std::string& folderpath, const std::string& upkfilepath, CodeProgress* progress) {
  std::string root = Slashed(fs::absolute(folderpath).lexically_normal().string());
  // The closing slash makes cutting root.size() characters give a clean relative path: with root
  // "/data/res/", the file "/data/res/ui/a.png" becomes "ui/a.png".
  if (!root.ends_with('/')) root += '/';
  engine::Log::Info("遍历文件夹 " + root);
  if (!fs::is_directory(root))
    throw fs::filesystem_error("cannot list the folder", root, std::make_error_code(std::errc::not_a_directory));

  std::vector<fs::path> paths;
  ListFiles(root, paths);

  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  std::vector<OneFileInfor> entries;
  entries.reserve(paths.size());
  std::int64_t total = 0;
  std::int64_t tableEnd = upk::kCountSize;
  for (const auto& path : paths) {
    std::string full = Slashed(path.string());
    OneFileInfor entry;
    entry.m_Path = full.substr(root.size());
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) throw std::system_error(ec, "cannot read " + full);
    // Must come before the cast to 32 bits below, which would otherwise change the value.
    if (static_cast<std::int64_t>(size) > kMax) throw UpkError(entry.m_Path + ": a file above 2 GiB cannot be packed");
    entry.m_id = static_cast<std::int32_t>(entries.size());
    entry.m_Size = static_cast<std::int32_t>(size);
    entry.m_PathLength = static_cast<std::int32_t>(entry.m_Path.size());
    total += entry.m_Size;
    // The offsets need the length of the whole table, so it is summed here and the start positions
    // follow in a separate loop.
    tableEnd += static_cast<std::int64_t>(upk::kEntryFixedSize) + entry.m_PathLength;
    entries.push_back(std::move(entry));
  }
  engine::Log::Info("文件数量 : " + std::to_string(entries.size()));
  engine::Log::Info("文件总大小 : " + std::to_string(total));
  // Summed in 64 bits. Once this holds, every start position below fits in 32 bits too.
  if (tableEnd + total > kMax) throw UpkError(root + ": an archive above 2 GiB cannot be represented");

  // With a table of 100 bytes, files of 30 and 50 bytes start at 100 and 130. An empty file shares
  // its start with the next one.
  std::int64_t start = tableEnd;
  for (auto& entry : entries) {
    entry.m_StartPos = static_cast<std::int32_t>(start);
    start += entry.m_Size;
  }

  std::vector<std::uint8_t> table;
  table.reserve(static_cast<std::size_t>(tableEnd));
  // The bytes appended here must add up to tableEnd, or every start position is off. A new fixed
  // field therefore has to be counted in upk::kEntryFixedSize as well.
  engine::AppendLittle(table, static_cast<std::int32_t>(entries.size()));
  for (const auto& entry : entries) {
    engine::AppendLittle(table, entry.m_id);
    engine::AppendLittle(table, entry.m_StartPos);
    engine::AppendLittle(table, entry.m_Size);
    engine::AppendLittle(table, entry.m_PathLength);
    table.insert(table.end(), entry.m_Path.begin(), entry.m_Path.end());
  }

  engine::files::ReplacingFile out(upkfilepath);
  out.Write(table.data(), table.size());
  // Each file streams through one buffer, so memory stays flat however
  // large the tree is.
  std::vector<std::uint8_t> buffer(kCopyBuffer);
  std::int64_t written = 0;
  for (const auto& entry : entries) {
    const std::string full = root + entry.m_Path;
    FileReader in(full);
    std::int64_t left = entry.m_Size;
    // Never asks for more than the recorded size, so one file cannot spill into the next one's
    // range. An empty file skips the loop and reports no progress.
    while (left > 0) {
      const std::size_t n = in.Read(buffer.data(), static_cast<std::size_t>(std::min<std::int64_t>(left, kCopyBuffer)));
      if (n == 0) throw UpkError(entry.m_Path + ": the file got shorter while it was packed");
      out.Write(buffer.data(), n);
      left -= static_cast<std::int64_t>(n);
      written += static_cast<std::int64_t>(n);
      if (progress) progress->SetProgressPercent(total, written);
    }
    // One more byte must not exist. Without this probe a file that grew would be packed cut off,
    // with no error.
    if (in.Read(buffer.data(), 1) != 0) throw UpkError(entry.m_Path + ": the file grew while it was packed");
  }
  out.Commit();
}

}  // namespace Holmfast
