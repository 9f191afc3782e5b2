#include "patch/UPKExtra.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "engine/core/ByteOrder.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace Holmfast {
namespace {
namespace fs = std::filesystem;

// Random access to the archive's bytes, a span at a time.
class Source {
 public:
  virtual ~Source() = default;
  virtual std::int64_t Size() const = 0;
  // Up to `count` bytes at `offset`, fewer only where the archive ends;
  // valid until the next call. `count` is at most kSpan.
  virtual std::span<const std::uint8_t> View(std::int64_t offset, std::size_t count) = 0;
  // Exactly `count` bytes, or fewer where the archive ends.
  std::size_t ReadAt(std::int64_t offset, std::uint8_t* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
      const auto bytes = View(offset + static_cast<std::int64_t>(done), std::min(kSpan, count - done));
      if (bytes.empty()) break;  // the archive ends here (and an empty view may hold no pointer)
      std::memcpy(out + done, bytes.data(), bytes.size());
      done += bytes.size();
    }
    return done;
  }
  // A whole number of progress chunks, so that each span holds whole chunks.
  static constexpr std::size_t kSpan = 256 * upk::kChunkSize;
};

// The file is read in spans of kSpan: the data of many small entries comes
// in one read.
class FileSource final : public Source {
 public:
  explicit FileSource(const std::string& path) : path_(path), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + path);
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
      const int error = errno;
      ::close(fd_);
      throw std::system_error(error, std::generic_category(), "cannot read " + path);
    }
    size_ = info.st_size;
    buffer_.resize(static_cast<std::size_t>(std::min<std::int64_t>(size_, kSpan)));
  }
  ~FileSource() override { ::close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::int64_t Size() const override { return size_; }
  std::span<const std::uint8_t> View(std::int64_t offset, std::size_t count) override {
    if (offset < 0 || offset >= size_) return {};
    if (offset < start_ || offset + static_cast<std::int64_t>(count) > start_ + static_cast<std::int64_t>(filled_))
      Fill(offset);
    const auto at = static_cast<std::size_t>(offset - start_);
    return std::span<const std::uint8_t>(buffer_).subspan(at, std::min(count, filled_ - at));
  }

 private:
  void Fill(std::int64_t offset) {
    start_ = offset;
    filled_ = 0;
    while (filled_ < buffer_.size()) {
      const ssize_t n = ::pread(fd_, buffer_.data() + filled_, buffer_.size() - filled_,
                                offset + static_cast<std::int64_t>(filled_));
      if (n == 0) break;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw std::system_error(errno, std::generic_category(), "cannot read " + path_);
      filled_ += static_cast<std::size_t>(n);
    }
  }

  std::string path_;
  int fd_;
  std::int64_t size_ = 0;
  std::vector<std::uint8_t> buffer_;
  std::int64_t start_ = 0;  // the archive offset of buffer_[0]
  std::size_t filled_ = 0;
};

class BytesSource final : public Source {
 public:
  explicit BytesSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  std::span<const std::uint8_t> View(std::int64_t offset, std::size_t count) override {
    if (offset < 0 || offset >= Size()) return {};
    const auto at = static_cast<std::size_t>(offset);
    return bytes_.subspan(at, std::min(count, bytes_.size() - at));
  }

 private:
  // Only a view: the caller's bytes must outlive this source.
  std::span<const std::uint8_t> bytes_;
};

// One extracted file. A new one is created in place, which costs a rename
// less than writing beside it, and removed again unless committed; one that
// exists is written beside and renamed over it, so it is replaced whole or
// left as it was.
class ExtractedFile {
 public:
  explicit ExtractedFile(const std::string& target)
      : target_(target), fd_(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)) {
    if (fd_ >= 0) return;
    if (errno != EEXIST) throw std::system_error(errno, std::generic_category(), "cannot create " + target);
    // The one syncfs at the end of the extraction flushes it.
    replacing_.emplace(target, engine::files::ReplacingFile::kSyncedByCaller);
  }
  ~ExtractedFile() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(target_.c_str());
  }
  ExtractedFile(const ExtractedFile&) = delete;
  ExtractedFile& operator=(const ExtractedFile&) = delete;

  void Write(std::span<const std::uint8_t> bytes) {
    if (replacing_) return replacing_->Write(bytes.data(), bytes.size());
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw std::system_error(errno, std::generic_category(), "cannot write " + target_);
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
  }
  void Commit() {
    if (replacing_) return replacing_->Commit();
    if (::close(std::exchange(fd_, -1)) != 0) {
      const int error = errno;
      ::unlink(target_.c_str());
      throw std::system_error(error, std::generic_category(), "cannot write " + target_);
    }
  }

 private:
  std::string target_;
  int fd_;  // a new file, until committed
  std::optional<engine::files::ReplacingFile> replacing_;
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

// Compares whole path components, so "/out2" is not below "/out"; a folder counts as below itself.
// Both paths must already be canonical, as links and ".." are not resolved here.
bool IsBelow(const fs::path& inner, const fs::path& outer) {
  auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return o == outer.end();
}

void ExtractEntries(Source& source, const std::vector<OneFileInfor>& entries, const std::string& outputpath,
                    CodeProgress* progress, UPKExtra::Flush flush) {
  std::int64_t total = 0;
  for (const auto& entry : entries) total += entry.m_Size;
  std::int64_t written = 0;
  engine::files::RemoveStaleBesideFiles(outputpath, true);
  engine::files::FileSystemSync sync;
  fs::path root;
  std::string checkedDirectory;
  for (const auto& entry : entries) {
    const std::string target = outputpath + "/" + entry.m_Path;
    const auto slash = entry.m_Path.rfind('/');
    const std::string directory = slash == std::string::npos ? outputpath + "/" : outputpath + "/" + entry.m_Path.substr(0, slash);
    if (directory != checkedDirectory) {
      fs::create_directories(directory);
      // A link already inside the output folder must not carry files out of it.
      if (root.empty()) {
        root = fs::canonical(outputpath);
        if (flush == UPKExtra::Flush::OnReturn) sync.Open(outputpath);
      }
      if (!IsBelow(fs::canonical(directory), root))
        throw UpkError("entry " + Quoted(entry.m_Path) + ": refused, its folder leads out of " + outputpath);
      checkedDirectory = directory;
    }

    ExtractedFile out(target);
    const std::size_t size = static_cast<std::size_t>(entry.m_Size);
    for (std::size_t done = 0; done < size;) {
      const std::size_t want = std::min(Source::kSpan, size - done);
      const auto bytes = source.View(static_cast<std::int64_t>(entry.m_StartPos) + static_cast<std::int64_t>(done), want);
      // Progress counts whole chunks of the entry, and a short read ends it at the chunk it cuts.
      const std::size_t whole = bytes.size() == want ? want : bytes.size() - bytes.size() % upk::kChunkSize;
      out.Write(bytes.first(whole));
      for (std::size_t chunk = 0; chunk < whole; chunk += upk::kChunkSize) {
        written += static_cast<std::int64_t>(std::min(upk::kChunkSize, whole - chunk));
        if (progress) progress->SetProgressPercent(total, written);
      }
      if (bytes.size() < want)
        throw UpkError("entry " + Quoted(entry.m_Path) + ": archive ends after " + std::to_string(done + bytes.size()) +
                       " of " + std::to_string(size) + " bytes");
      done += want;
    }
    out.Commit();
  }
  sync.Sync();
}

}  // namespace

void UPKExtra::ExtraUPK(const std::string& upkfilepath, const std::string& outputpath, CodeProgress* progress,
                        Flush flush) {
  FileSource source(upkfilepath);
  auto entries = ReadEntries(source, progress);
  ExtractEntries(source, entries, outputpath, progress, flush);
}

void UPKExtra::ExtraUPKFromBytes(std::span<const std::uint8_t> bytes, const std::string& outputpath,
                                 CodeProgress* progress) {
  BytesSource source(bytes);
  auto entries = ReadEntries(source, progress);
  ExtractEntries(source, entries, outputpath, progress, Flush::OnReturn);
}

std::vector<OneFileInfor> UPKExtra::ReadTable(const std::string& upkfilepath) {
  FileSource source(upkfilepath);
  // Runs the same checks as extraction, so listing refuses a damaged table with the same error.
  return ReadEntries(source, nullptr);
}

std::vector<OneFileInfor> UPKExtra::ReadTableFromBytes(std::span<const std::uint8_t> bytes) {
  BytesSource source(bytes);
  return ReadEntries(source, nullptr);
}

}  // namespace Holmfast
