/*
 * Replaces the global operator new and delete with malloc and free so that allocations can be
 * counted per thread. AllocationsOf clears the count, switches counting on around the work and
 * returns the total; other threads keep their own flag and count.
 */
#include "support/AllocationCount.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HOLMFAST_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define HOLMFAST_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef HOLMFAST_COUNTS_ALLOCATIONS
#define HOLMFAST_COUNTS_ALLOCATIONS 1
#endif

namespace {
// Only the measuring thread counts, while it asks to.
thread_local bool counting = false;
thread_local long allocations = 0;
}  // namespace

#if HOLMFAST_COUNTS_ALLOCATIONS
// The replacements pair malloc with free, which GCC cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (counting) ++allocations;
  // malloc(0) may return null, which would be taken for a failure here, so a request for zero
  // bytes asks for one.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace testing_support {

bool CanCountAllocations() { return HOLMFAST_COUNTS_ALLOCATIONS; }

long AllocationsOf(const std::function<void()>& work) {
  allocations = 0;
  counting = true;
  work();
  counting = false;
  return allocations;
}

}  // namespace testing_support
