#include "patch/UPKExtra.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "engine/core/ByteOrder.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace Holmfast {
namespace {
namespace fs = std::filesystem;

// Random access to the archive's bytes; short reads mean the archive ends.
class Source {
 public:
  virtual ~Source() = default;
  virtual std::int64_t Size() const = 0;
  virtual std::size_t ReadAt(std::int64_t offset, std::uint8_t* out, std::size_t count) = 0;
};

class FileSource final : public Source {
 public:
  explicit FileSource(const std::string& path) : path_(path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) throw std::system_error(errno, std::generic_category(), "cannot open " + path);
    if (::fseeko(file_, 0, SEEK_END) != 0 || (size_ = ::ftello(file_)) < 0) {
      int error = errno;
      std::fclose(file_);
      throw std::system_error(error, std::generic_category(), "cannot read " + path);
    }
  }
  ~FileSource() override { std::fclose(file_); }
  std::int64_t Size() const override { return size_; }
  std::size_t ReadAt(std::int64_t offset, std::uint8_t* out, std::size_t count) override {
    if (offset >= size_) return 0;
    // Chunks are read in order, so the seek is needed only after the table.
    if (offset != position_ && ::fseeko(file_, offset, SEEK_SET) != 0)
      throw std::system_error(errno, std::generic_category(), "cannot read " + path_);
    std::size_t n = std::fread(out, 1, count, file_);
    if (n < count && std::ferror(file_)) throw std::system_error(EIO, std::generic_category(), "cannot read " + path_);
    position_ = offset + static_cast<std::int64_t>(n);
    return n;
  }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  std::int64_t size_ = 0;
  std::int64_t position_ = -1;
};

class BytesSource final : public Source {
 public:
  explicit BytesSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  std::size_t ReadAt(std::int64_t offset, std::uint8_t* out, std::size_t count) override {
    if (offset < 0 || offset >= Size()) return 0;
    std::size_t n = std::min(count, bytes_.size() - static_cast<std::size_t>(offset));
    std::memcpy(out, bytes_.data() + offset, n);
    return n;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

std::vector<OneFileInfor> ReadEntries(Source& source, CodeProgress* progress) {
  const std::int64_t archiveSize = source.Size();
  std::uint8_t fixed[upk::kEntryFixedSize];
  if (source.ReadAt(0, fixed, upk::kCountSize) < upk::kCountSize) throw UpkError("archive too short for its entry count");
  const std::int32_t count = engine::LoadLittle<std::int32_t>(fixed);
  engine::Log::Debug("filecount=" + std::to_string(count));
  // Every entry takes at least 16 bytes, which bounds what a damaged count can make us reserve.
  if (count < 0 || count > (archiveSize - static_cast<std::int64_t>(upk::kCountSize)) / static_cast<std::int64_t>(upk::kEntryFixedSize))
    throw UpkError("entry count " + std::to_string(count) + " does not fit an archive of " + std::to_string(archiveSize) +
                   " bytes");

  std::vector<OneFileInfor> entries;
  entries.reserve(static_cast<std::size_t>(count));
  std::map<std::int32_t, std::size_t> byId;
  std::int64_t offset = upk::kCountSize;
  std::int64_t total = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::string where = "entry " + std::to_string(i);
    if (source.ReadAt(offset, fixed, sizeof fixed) < sizeof fixed) throw UpkError(where + ": archive ends inside the table");
    OneFileInfor entry;
    entry.m_id = engine::LoadLittle<std::int32_t>(fixed);
    entry.m_StartPos = engine::LoadLittle<std::int32_t>(fixed + 4);
    entry.m_Size = engine::LoadLittle<std::int32_t>(fixed + 8);
    entry.m_PathLength = engine::LoadLittle<std::int32_t>(fixed + 12);
    const std::int64_t pathAt = offset + static_cast<std::int64_t>(upk::kEntryFixedSize);
    if (entry.m_PathLength < 0 || entry.m_PathLength > archiveSize - pathAt)
      throw UpkError(where + ": path length " + std::to_string(entry.m_PathLength) + " runs past the archive");
    entry.m_Path.resize(static_cast<std::size_t>(entry.m_PathLength));
    source.ReadAt(pathAt, reinterpret_cast<std::uint8_t*>(entry.m_Path.data()), entry.m_Path.size());
    const std::string named = where + " " + Quoted(entry.m_Path);
    if (entry.m_StartPos < 0 || entry.m_Size < 0) throw UpkError(named + ": negative start or size");
    if (!upk::IsSafeEntryPath(entry.m_Path)) throw UpkError(named + ": refused, the path would leave the output folder");
    if (auto [it, fresh] = byId.emplace(entry.m_id, entries.size()); !fresh)
      throw UpkError(named + ": id " + std::to_string(entry.m_id) + " repeats the id of entry " +
                     std::to_string(it->second) + " " + Quoted(entries[it->second].m_Path));
    total += entry.m_Size;
    if (progress) progress->SetProgress(total, entry.m_Size);
    offset = pathAt + entry.m_PathLength;
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool IsBelow(const fs::path& inner, const fs::path& outer) {
  auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return o == outer.end();
}

// Makes the extracted files durable with one syncfs(2) of the output
// folder's file system at the end. On 2,000 small files (DurabilityBench)
// that adds about 40% to the writing; an fsync of every file and folder
// would take 35 times as long as the writing. The folder is opened before
// the first file is written, so the sync also reports a write-back failure
// that happened in between.
class FileSystemSync {
 public:
  FileSystemSync() = default;
  FileSystemSync(const FileSystemSync&) = delete;
  FileSystemSync& operator=(const FileSystemSync&) = delete;
  ~FileSystemSync() {
    if (fd_ >= 0) ::close(fd_);
  }

  void Open(const std::string& folder) {
    folder_ = folder;
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + folder);
  }
  void Sync() {
    if (fd_ >= 0 && ::syncfs(fd_) != 0)
      throw std::system_error(errno, std::generic_category(), "cannot flush " + folder_);
  }

 private:
  std::string folder_;
  int fd_ = -1;
};

void ExtractEntries(Source& source, const std::vector<OneFileInfor>& entries, const std::string& outputpath,
                    CodeProgress* progress) {
  std::int64_t total = 0;
  for (const auto& entry : entries) total += entry.m_Size;
  std::int64_t written = 0;
  engine::files::RemoveStaleBesideFiles(outputpath, true);
  FileSystemSync sync;
  fs::path root;
  std::string checkedDirectory;
  std::uint8_t buffer[upk::kChunkSize];
  for (const auto& entry : entries) {
    const std::string target = outputpath + "/" + entry.m_Path;
    const auto slash = entry.m_Path.rfind('/');
    const std::string directory = slash == std::string::npos ? outputpath + "/" : outputpath + "/" + entry.m_Path.substr(0, slash);
    fs::create_directories(directory);
    // A link already inside the output folder must not carry files out of it.
    if (root.empty()) {
      root = fs::canonical(outputpath);
      sync.Open(outputpath);
    }
    if (directory != checkedDirectory) {
      if (!IsBelow(fs::canonical(directory), root))
        throw UpkError("entry " + Quoted(entry.m_Path) + ": refused, its folder leads out of " + outputpath);
      checkedDirectory = directory;
    }

    // The one syncfs at the end flushes every file.
    engine::files::ReplacingFile out(target, engine::files::ReplacingFile::kSyncedByCaller);
    const std::size_t size = static_cast<std::size_t>(entry.m_Size);
    for (std::size_t done = 0; done < size;) {
      const std::size_t want = std::min(upk::kChunkSize, size - done);
      const std::size_t got = source.ReadAt(static_cast<std::int64_t>(entry.m_StartPos) + static_cast<std::int64_t>(done), buffer, want);
      if (got < want)
        throw UpkError("entry " + Quoted(entry.m_Path) + ": archive ends after " + std::to_string(done + got) + " of " +
                       std::to_string(size) + " bytes");
      out.Write(buffer, got);
      done += got;
      written += static_cast<std::int64_t>(got);
      if (progress) progress->SetProgressPercent(total, written);
    }
    out.Commit();
  }
  sync.Sync();
}

}  // namespace

void UPKExtra::ExtraUPK(const std::string& upkfilepath, const std::string& outputpath, CodeProgress* progress) {
  FileSource source(upkfilepath);
  auto entries = ReadEntries(source, progress);
  ExtractEntries(source, entries, outputpath, progress);
}

void UPKExtra::ExtraUPKFromBytes(std::span<const std::uint8_t> bytes, const std::string& outputpath,
                                 CodeProgress* progress) {
  BytesSource source(bytes);
  auto entries = ReadEntries(source, progress);
  ExtractEntries(source, entries, outputpath, progress);
}

std::vector<OneFileInfor> UPKExtra::ReadTable(const std::string& upkfilepath) {
  FileSource source(upkfilepath);
  return ReadEntries(source, nullptr);
}

std::vector<OneFileInfor> UPKExtra::ReadTableFromBytes(std::span<const std::uint8_t> bytes) {
  BytesSource source(bytes);
  return ReadEntries(source, nullptr);
}

}  // namespace Holmfast
