#pragma once
// Counts the allocations the calling thread makes while a piece of code runs,
// through the program's replaced global operator new (AllocationCount.cpp).
// The sanitizers bring allocators of their own: under them nothing can be
// counted, and a test says so by skipping.
#include <functional>

namespace testing_support {

bool CanCountAllocations();
// The number of operator new calls `work` made on this thread.
long AllocationsOf(const std::function<void()>& work);

}  // namespace testing_support
