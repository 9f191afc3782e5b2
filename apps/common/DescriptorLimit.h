#pragma once
// A program holding thousands of connections needs a descriptor for each:
// as many as the system lets this process have.
#include <sys/resource.h>

namespace holmfast_app {

inline void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace holmfast_app
