#pragma once
// Tests that need what scripts/install-deps.sh always installs (an EGL
// surfaceless display, ffmpeg for test clips) skip without it on a
// developer's machine and say why; under CI (CI=true) its absence is a
// broken set-up, so the same line fails the test instead of greening it.
//   if (!context) SKIP_UNLESS_CI() << "no EGL surfaceless context: " << error;
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace testing_support {

inline bool UnderCi() {
  const char* ci = std::getenv("CI");
  return ci && (std::strcmp(ci, "true") == 0 || std::strcmp(ci, "1") == 0);
}

}  // namespace testing_support

#define SKIP_UNLESS_CI()                                                                                   \
  return ::testing::internal::AssertHelper(testing_support::UnderCi() ? ::testing::TestPartResult::kFatalFailure \
                                                                      : ::testing::TestPartResult::kSkip,        \
                                           __FILE__, __LINE__,                                                    \
                                           testing_support::UnderCi() ? "missing under CI (CI=true)" : "Skipped") = \
      ::testing::Message()
