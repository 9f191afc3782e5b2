#pragma once
// SDL's video subsystem leaves allocations of the libraries it loads (D-Bus,
// and the GL driver it unloads at shutdown, whose memory then belongs to a
// module that is gone). LeakSanitizer would report them as ours: a test that
// starts SDL's video calls this first.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace testing_support {

inline void IgnoreLeaksOfSdlVideo() {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_disable();
#endif
}

}  // namespace testing_support
