#pragma once
// File helpers for system code. Writes that hold state go beside the target
// and are renamed over it, so a crash never leaves half a file in place.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::files {

bool Exists(const std::string& path);           // a regular file
bool DirectoryExists(const std::string& path);  // a directory
std::optional<std::string> ReadText(const std::string& path);
std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& path);
// Reads the file as text; on failure fills `error` with the system's reason.
std::optional<std::string> ReadText(const std::string& path, std::string& error);

// The folder holding `path`: its parent, or "." for a bare name.
std::string FolderOf(const std::string& path);

// The flushes that make written bytes and a rename durable: fsync(2) of a
// file and of a folder. A ReplacingFile is handed one, so that a test can
// hand it one that fails.
class DiskSync {
 public:
  virtual ~DiskSync() = default;
  // Each throws std::system_error when what was written may not be on the disk.
  virtual void SyncFile(int fd, const std::string& path) const;
  virtual void SyncFolder(const std::string& folder) const;
  // The system's.
  static const DiskSync& System();
};

// A file written beside its target ("<target>.tmp-<pid>-<n>") and renamed
// over it by Commit, so a reader never meets half a file. Commit flushes the
// file before the rename, so a power loss cannot leave the name with less
// than the whole new content, and the folder after it, so the rename
// survives one too. Without Commit the beside file is removed and an
// existing target stays as it was.
class ReplacingFile {
 public:
  // For a caller that flushes a whole tree at its end instead (one syncfs(2)).
  static constexpr const DiskSync* kSyncedByCaller = nullptr;

  explicit ReplacingFile(std::string target, const DiskSync* sync = &DiskSync::System());
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // All throw std::system_error. A failure leaves the target untouched,
  // unless only the folder's flush failed: the new content is then in place
  // but may not survive a power loss.
  void Write(const void* data, std::size_t size);
  void Commit();

 private:
  std::string target_, temp_;
  const DiskSync* sync_;
  std::FILE* file_ = nullptr;
  bool committed_ = false;
};

// Writes the whole content atomically and durably through a ReplacingFile,
// then removes stale beside files in the folder. Throws as Commit does.
void WriteAtomic(const std::string& path, std::string_view content);

// Files written beside their target and renamed over it once complete:
// "<target>.tmp-<pid>-<n>" (WriteAtomic, extraction) and
// "<target>.download-<pid>-<n>" (downloads), unique within the process.
enum class BesideKind { Temp, Download };
std::string BesidePath(const std::string& target, BesideKind kind);

// Removes the beside files (either kind) that a killed process left in
// `folder`, and below it when `recursive`: regular files whose whole name
// has that form and whose pid names no running process. Nothing else is
// touched, and links are not followed. Best effort: what cannot be read or
// removed stays.
void RemoveStaleBesideFiles(const std::string& folder, bool recursive);

// Makes what was written below a folder durable with one syncfs(2) of its
// file system: on 2,000 small files (DurabilityBench) about 40% of the
// writing, where an fsync of every file and folder takes 35 times the
// writing. Open it before the first file is written, so that Sync also
// reports a write-back failure that happened in between.
class FileSystemSync {
 public:
  FileSystemSync() = default;
  FileSystemSync(const FileSystemSync&) = delete;
  FileSystemSync& operator=(const FileSystemSync&) = delete;
  ~FileSystemSync();

  void Open(const std::string& folder);  // throws std::system_error
  // Nothing when not open; throws std::system_error when the flush failed.
  void Sync();

 private:
  std::string folder_;
  int fd_ = -1;
};

// Creates the directory and every missing parent; an existing one stays.
void CreateDirectories(const std::string& path);

}  // namespace engine::files
