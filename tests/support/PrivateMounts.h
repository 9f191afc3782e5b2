#pragma once
// Small and read-only file systems for fault tests, mounted in a mount
// namespace of the test process's own: a tmpfs of a few KiB fills up as a
// phone's disk does, and a read-only mount refuses writes even to root.
//
// Entering needs user namespaces and a process with one thread (or root,
// which may mount without them), so a test enters before it starts a server
// or anything that loads; each test case runs in a process of its own, and
// the namespace ends with it.
#include <cstddef>
#include <string>
#include <vector>

namespace testing_support {

class PrivateMounts {
 public:
  PrivateMounts() = default;
  PrivateMounts(const PrivateMounts&) = delete;
  PrivateMounts& operator=(const PrivateMounts&) = delete;
  ~PrivateMounts();  // unmounts everything, so the folders can be removed

  // False, with the reason in why(), where the machine does not allow it.
  bool Enter();
  const std::string& why() const { return why_; }

  // An empty tmpfs of `bytes` (whole pages) at `folder`, created if missing.
  void MountTmpfs(const std::string& folder, std::size_t bytes);
  // Turns the mount at `folder` read-only, its files as they are.
  void MakeReadOnly(const std::string& folder);

 private:
  bool MakePrivate();

  std::string why_;
  std::vector<std::string> mounted_;
};

}  // namespace testing_support
