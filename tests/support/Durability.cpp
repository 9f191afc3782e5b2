/*
 * Asks the kernel through a raw system call whether a file still has pages waiting to be written,
 * and makes the pid of a finished process.
 */
#include "support/Durability.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace testing_support {
namespace {

// cachestat(2), Linux 6.5, not yet in the C library or these kernel headers.
constexpr long kCachestat = 451;
struct CachestatRange {
  std::uint64_t offset, length;  // length 0: to the end of the file
};
struct Cachestat {
  std::uint64_t cached, dirty, writeback, evicted, recentlyEvicted;
};

// Pages under write-back count as unwritten too, since they have not reached the disk. A failing
// call gives no answer rather than false.
std::optional<bool> UnwrittenPages(int fd) {
  CachestatRange range{0, 0};
  Cachestat stat{};
  if (::syscall(kCachestat, fd, &range, &stat, 0) != 0) return std::nullopt;
  return stat.dirty + stat.writeback > 0;
}

}  // namespace

pid_t EndedProcessId() {
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("cannot fork");
  // _exit skips the exit handlers and buffered output that the child inherited from the test
  // program.
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

std::optional<bool> HasUnwrittenPages(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  auto unwritten = UnwrittenPages(fd);
  ::close(fd);
  return unwritten;
}

bool UnwrittenPagesShowIn(const std::string& folder) {
  const std::string path = folder + "/page-cache-probe";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  const char bytes[8192] = {1};
  // The steps run in order and stop at the first that fails. A missing answer equals neither true
  // nor false, so it also ends in false.
  bool shows = ::write(fd, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes) &&
               UnwrittenPages(fd) == true && ::fsync(fd) == 0 && UnwrittenPages(fd) == false;
  ::close(fd);
  std::remove(path.c_str());
  return shows;
}

}  // namespace testing_support
