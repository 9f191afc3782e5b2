#include "support/PrivateMounts.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testing_support {
namespace {

bool WriteProcFile(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

std::runtime_error Failure(const std::string& what) { return std::runtime_error(what + ": " + std::strerror(errno)); }

}  // namespace

PrivateMounts::~PrivateMounts() {
  for (auto it = mounted_.rbegin(); it != mounted_.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
}

bool PrivateMounts::Enter() {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
    const int userNamespaceError = errno;
    // A user namespace needs a process of one thread; one that may mount
    // already (root) needs none, and its mount namespace then holds for the
    // calling thread and the threads it starts. So it is under an emulator,
    // whose own threads run before the test's first line.
    if (userNamespaceError == EINVAL && ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0) return MakePrivate();
    why_ = std::string("cannot enter a mount namespace of our own (") + std::strerror(userNamespaceError) +
           "; EINVAL when the process already runs threads)";
    return false;
  }
  // The same ids inside as outside, so files keep their owners.
  if (!WriteProcFile("/proc/self/setgroups", "deny") ||
      !WriteProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
      !WriteProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
    why_ = "cannot map the user and group ids";
    return false;
  }
  return MakePrivate();
}

bool PrivateMounts::MakePrivate() {
  // Nothing mounted here may reach the machine's own mounts.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    why_ = std::string("cannot make the mounts private: ") + std::strerror(errno);
    return false;
  }
  return true;
}

void PrivateMounts::MountTmpfs(const std::string& folder, std::size_t bytes) {
  std::filesystem::create_directories(folder);
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) != 0)
    throw Failure("cannot mount a tmpfs at " + folder);
  mounted_.push_back(folder);
}

void PrivateMounts::MakeReadOnly(const std::string& folder) {
  if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
    throw Failure("cannot make " + folder + " read-only");
}

}  // namespace testing_support
