#pragma once
// What fault tests about kills and power losses look at: processes that
// have ended, and bytes still waiting in the page cache.
#include <sys/types.h>

#include <optional>
#include <string>

namespace testing_support {

// The pid of a child that has ended and been reaped: no process has it now
// (short of the system reusing it at once).
pid_t EndedProcessId();

// Whether some of the file's bytes are not on the disk yet (dirty or under
// write-back in the page cache); nothing where cachestat(2) is missing.
std::optional<bool> HasUnwrittenPages(const std::string& path);

// Whether HasUnwrittenPages can show a missing flush in `folder`: a file
// written there shows unwritten pages until it is synced, and none after.
// Not so on a tmpfs (its pages stay dirty) nor without cachestat(2).
bool UnwrittenPagesShowIn(const std::string& folder);

}  // namespace testing_support
