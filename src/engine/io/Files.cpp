/*
 * Reads whole files, and replaces files by writing a beside file and renaming it over the target.
 * WriteAtomic shows the full path: ReplacingFile creates the beside file, Write fills it, Commit
 * flushes, closes, renames and flushes the folder, and then leftovers of dead processes are swept.
 * BesidePath makes the names and BesidePid takes them apart, so the two must agree on the form.
 * Queries and reads report failure in their results, while the writing side throws
 * std::system_error.
 */
#include "engine/io/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace engine::files {
namespace fs = std::filesystem;

// The error_code overload turns a missing path or an unreadable folder into false instead of an
// exception.
bool Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

// Reads in blocks of 64 KiB until fread returns 0, so the size need not be known beforehand. An
// empty file gives an empty container, not nullopt.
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
  // fread returns 0 at the end and on an error alike; only ferror tells them apart, and it must be
  // asked before fclose.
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

// "saves/a.dat" gives "saves". A bare "a.dat" has an empty parent, which could not be opened as a
// folder, hence ".".
std::string FolderOf(const std::string& path) {
  std::string folder = fs::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

namespace {

// Indexed by BesideKind.
constexpr std::string_view kBesideInfixes[] = {".tmp-", ".download-"};

std::size_t TrailingDigits(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && std::isdigit(static_cast<unsigned char>(text[text.size() - 1 - n]))) ++n;
  return n;
}

// The pid in "<name>.tmp-<pid>-<n>" or "<name>.download-<pid>-<n>" (name
// not empty); nothing for any other name. A pid too large for the system
// reads as 0, which no process of ours has.
std::optional<pid_t> BesidePid(std::string_view name) {
  // The name is taken apart from its end. For "a.dat.tmp-812-3" the counter is 1 digit long with
  // '-' before it; cutting both leaves "a.dat.tmp-812", whose 3 trailing digits are the pid, and
  // "a.dat.tmp-" then ends with a known infix.
  std::size_t counter = TrailingDigits(name);
  if (counter == 0 || counter == name.size() || name[name.size() - counter - 1] != '-') return std::nullopt;
  name.remove_suffix(counter + 1);
  std::size_t digits = TrailingDigits(name);
  if (digits == 0) return std::nullopt;
  const std::string_view pidText = name.substr(name.size() - digits);
  name.remove_suffix(digits);
  for (std::string_view infix : kBesideInfixes) {
    // Strictly longer, so that ".tmp-812-3", with no target name in front, does not match.
    if (name.size() > infix.size() && name.ends_with(infix)) {
      pid_t pid = 0;
      auto [end, error] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
      return error == std::errc{} ? pid : 0;
    }
  }
  return std::nullopt;
}

// Only a file whose writer is gone is stale. Taking every file not made by
// this process would not be safe: another running one (a second player, the
// pack tool) may still rename its beside file, and its write would fail. A
// pid reused by an unrelated process only keeps the file until a later sweep.
bool IsRunning(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

template <class Iterator>
void RemoveStale(const std::string& folder) {
  // `ec` belongs to the iteration and ends it. Failures on a single entry go to `ignored`, so one
  // file that cannot be removed does not stop the sweep.
  std::error_code ec;
  for (Iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code ignored;
    if (it->symlink_status(ignored).type() != fs::file_type::regular) continue;
    auto pid = BesidePid(it->path().filename().native());
    if (pid && !IsRunning(*pid)) fs::remove(it->path(), ignored);
  }
}

}  // namespace

void DiskSync::SyncFile(int fd, const std::string& path) const {
  if (::fsync(fd) != 0) throw std::system_error(errno, std::generic_category(), "cannot flush " + path);
}

void DiskSync::SyncFolder(const std::string& folder) const {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool ok = fd >= 0 && ::fsync(fd) == 0;
  // close may overwrite errno, so the reason for the failure is saved first.
  const int savedErrno = errno;
  if (fd >= 0) ::close(fd);
  if (!ok) throw std::system_error(savedErrno, std::generic_category(), "cannot flush " + folder);
}

const DiskSync& DiskSync::System() {
  static const DiskSync system;
  return system;
}

// temp_ is made from target_, which works because target_ is declared, and so initialised, before
// it. Both names are in the same folder, as rename cannot cross file systems.
ReplacingFile::ReplacingFile(std::string target, const DiskSync* sync)
    : target_(std::move(target)), temp_(BesidePath(target_, BesideKind::Temp)), sync_(sync) {
  file_ = std::fopen(temp_.c_str(), "wb");
  if (!file_) throw std::system_error(errno, std::generic_category(), "cannot create " + temp_);
}

ReplacingFile::~ReplacingFile() {
  if (file_) std::fclose(file_);
  if (!committed_) std::remove(temp_.c_str());
}

void ReplacingFile::Write(const void* data, std::size_t size) {
  // An empty write is skipped, so `data` may then be null.
  if (size && std::fwrite(data, 1, size, file_) != size)
    throw std::system_error(errno, std::generic_category(), "cannot write " + temp_);
}

void ReplacingFile::Commit() {
  // Whatever throws before the rename leaves the beside file to the destructor.
  if (std::fflush(file_) != 0) throw std::system_error(errno, std::generic_category(), "cannot write " + temp_);
  // fsync sees only what the kernel has, so the fflush above must come first to empty stdio's
  // buffer.
  if (sync_) sync_->SyncFile(::fileno(file_), temp_);
  // file_ is cleared before the close, so that the destructor does not close it again if fclose
  // fails.
  if (std::fclose(std::exchange(file_, nullptr)) != 0)
    throw std::system_error(errno, std::generic_category(), "cannot write " + temp_);
  std::error_code ec;
  fs::rename(temp_, target_, ec);
  if (ec) throw std::system_error(ec, "cannot replace " + target_);
  // Set before the folder is flushed: the rename is done, so nothing is left for the destructor to
  // remove even if SyncFolder throws.
  committed_ = true;
  if (sync_) sync_->SyncFolder(FolderOf(target_));
}

void WriteAtomic(const std::string& path, std::string_view content) {
  ReplacingFile file(path);
  file.Write(content.data(), content.size());
  file.Commit();
  RemoveStaleBesideFiles(FolderOf(path), false);
}

std::string BesidePath(const std::string& target, BesideKind kind) {
  // The pid separates processes and the counter separates calls within one; it is atomic, so
  // threads writing the same target get different names.
  static std::atomic<unsigned> counter{0};
  return target + std::string(kBesideInfixes[static_cast<int>(kind)]) + std::to_string(::getpid()) + "-" +
         std::to_string(counter++);
}

void RemoveStaleBesideFiles(const std::string& folder, bool recursive) {
  if (recursive)
    RemoveStale<fs::recursive_directory_iterator>(folder);
  else
    RemoveStale<fs::directory_iterator>(folder);
}

FileSystemSync::~FileSystemSync() {
  if (fd_ >= 0) ::close(fd_);
}

void FileSystemSync::Open(const std::string& folder) {
  folder_ = folder;
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + folder);
}

void FileSystemSync::Sync() {
  // syncfs takes any descriptor on the file system, so the folder's own serves for everything
  // written below it.
  if (fd_ >= 0 && ::syncfs(fd_) != 0) throw std::system_error(errno, std::generic_category(), "cannot flush " + folder_);
}

void CreateDirectories(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // An error does not count if the directory is there after all, for example because another
  // process made it meanwhile.
  if (ec && !fs::is_directory(path)) throw std::system_error(ec, "cannot create directory " + path);
}

}  // namespace engine::files
