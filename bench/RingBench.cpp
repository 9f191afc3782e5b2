// The byte ring moving 4 KiB blocks (one socket receive) against plain memcpy
// of the same blocks, side by side:
//   Memcpy4K/copies:1      one copy, the floor
//   Memcpy4K/copies:2      copy into a ring-sized array and out again: the
//                          ring's own copying without any synchronisation
//   Ring4KOneThread        Write then Read on one thread
//   Memcpy4KTwoThreads     the same copies between two threads with nothing
//                          but a block counter per side: what moving the
//                          bytes from one core to another costs by itself
//   Ring4KTwoThreads       producer and consumer on two threads (the real use)
// All report bytes per second of blocks delivered. Between two cores the
// bytes themselves travel through the shared cache, so the two-thread lines
// depend on where the threads run (two logical CPUs of one core share theirs);
// each side runs on a CPU of its own, the first two the process may use
// (`taskset -c A,B` picks them).
#include <benchmark/benchmark.h>
#include <sched.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <span>
#include <thread>
#include <vector>

#include "net/KvStreamBuffer.h"

namespace {

constexpr int32_t kBlock = 4096;

// A buffer placed at a fixed offset into a page. Copies between addresses
// that are nearly equal modulo 4 KiB stall on false store-to-load
// dependencies; without fixed placement the numbers would measure where the
// allocator happened to put the buffers rather than the copies.
class PlacedBuffer {
 public:
  PlacedBuffer(size_t size, size_t pageOffset) : storage_(size + 2 * 4096, 0x5A) {
    auto address = reinterpret_cast<uintptr_t>(storage_.data());
    address = (address + 4095) / 4096 * 4096 + pageOffset;
    bytes_ = std::span<uint8_t>(reinterpret_cast<uint8_t*>(address), size);
  }
  std::span<uint8_t> bytes() { return bytes_; }
  uint8_t* data() { return bytes_.data(); }

 private:
  std::vector<uint8_t> storage_;
  std::span<uint8_t> bytes_;
};

void BM_Memcpy4K(benchmark::State& state) {
  const auto copies = state.range(0);
  const auto ringSize = static_cast<size_t>(state.range(1));
  PlacedBuffer src(kBlock, 0), dst(kBlock, 1024), staging(ringSize, 2048);
  size_t position = 0;
  for (auto _ : state) {
    if (copies == 1) {
      std::memcpy(dst.data(), src.data(), kBlock);
    } else {
      std::memcpy(staging.data() + position, src.data(), kBlock);
      std::memcpy(dst.data(), staging.data() + position, kBlock);
      position = (position + kBlock) % ringSize;
    }
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_Memcpy4K)->ArgNames({"copies", "ring"})->Args({1, 65536})->Args({2, 16384})->Args({2, 65536});

void BM_Ring4KOneThread(benchmark::State& state) {
  KvCore::KvStreamBuffer ring(static_cast<int32_t>(state.range(0)));
  PlacedBuffer src(kBlock, 0), dst(kBlock, 1024);
  for (auto _ : state) {
    ring.Write(src.bytes(), 0, kBlock);
    ring.Read(dst.bytes(), 0, kBlock);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_Ring4KOneThread)->ArgName("ring")->Arg(16384)->Arg(65536);

inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// How a side waits for the other: a short spin, then the scheduler. Going
// to the scheduler at once would measure it rather than the ring, since the
// other side usually is a block's copy away.
template <class Ready>
void WaitFor(Ready ready) {
  for (int spins = 0; !ready(); ++spins) {
    if (spins < 1000)
      SpinPause();
    else
      std::this_thread::yield();
  }
}

// Puts the calling thread on the index-th CPU the process may use, for as
// long as it lives. Left to the scheduler, the two sides of a run sometimes
// start on one CPU and stay there, taking turns at every yield: 1.2 GB/s
// instead of 13, in about half the runs of a process pinned to two CPUs.
class OnCpuOfItsOwn {
 public:
  explicit OnCpuOfItsOwn(int index) {
    if (sched_getaffinity(0, sizeof(allowed_), &allowed_) != 0) return;
    for (int cpu = 0, seen = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (!CPU_ISSET(cpu, &allowed_) || seen++ != index) continue;
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpu, &one);
      pinned_ = sched_setaffinity(0, sizeof(one), &one) == 0;
      return;
    }
  }
  ~OnCpuOfItsOwn() {
    if (pinned_) sched_setaffinity(0, sizeof(allowed_), &allowed_);
  }
  OnCpuOfItsOwn(const OnCpuOfItsOwn&) = delete;
  OnCpuOfItsOwn& operator=(const OnCpuOfItsOwn&) = delete;

 private:
  cpu_set_t allowed_{};
  bool pinned_ = false;
};

// Thread 0 produces, thread 1 consumes. Both run the same number of
// iterations, so every block written is read and the ring ends empty.
KvCore::KvStreamBuffer* sharedRing = nullptr;

// The floor of the two-thread ring: blocks copied into and out of a shared
// array of ring/4096 slots, a counter per side on its own line.
struct Slots {
  explicit Slots(size_t bytes) : data(bytes, 0), count(bytes / kBlock) {}
  std::vector<uint8_t> data;
  size_t count;
  alignas(128) std::atomic<uint64_t> written{0};
  alignas(128) std::atomic<uint64_t> read{0};
};
Slots* sharedSlots = nullptr;

void BM_Memcpy4KTwoThreads(benchmark::State& state) {
  static Slots slots16k(16384), slots64k(65536);
  const bool producer = state.thread_index() == 0;
  const OnCpuOfItsOwn cpu(state.thread_index());
  PlacedBuffer block(kBlock, producer ? 0 : 1024);
  if (producer) {
    sharedSlots = state.range(0) == 16384 ? &slots16k : &slots64k;
    sharedSlots->written = 0;
    sharedSlots->read = 0;
  }
  uint64_t n = 0;
  for (auto _ : state) {
    Slots& s = *sharedSlots;
    uint8_t* slot = s.data.data() + (n % s.count) * kBlock;
    if (producer) {
      WaitFor([&] { return n - s.read.load(std::memory_order_acquire) < s.count; });
      std::memcpy(slot, block.data(), kBlock);
      s.written.store(++n, std::memory_order_release);
    } else {
      WaitFor([&] { return s.written.load(std::memory_order_acquire) > n; });
      std::memcpy(block.data(), slot, kBlock);
      s.read.store(++n, std::memory_order_release);
      benchmark::DoNotOptimize(block.data());
    }
  }
  if (producer) state.SetBytesProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_Memcpy4KTwoThreads)->ArgName("ring")->Arg(16384)->Arg(65536)->Threads(2)->UseRealTime();

void BM_Ring4KTwoThreads(benchmark::State& state) {
  static KvCore::KvStreamBuffer ring16k(16384), ring64k(65536);
  const bool producer = state.thread_index() == 0;
  const OnCpuOfItsOwn cpu(state.thread_index());
  PlacedBuffer block(kBlock, producer ? 0 : 1024);
  if (producer) {
    sharedRing = state.range(0) == 16384 ? &ring16k : &ring64k;
    sharedRing->Reset();  // the loop's start barrier publishes this to the consumer
  }
  for (auto _ : state) {
    KvCore::KvStreamBuffer& ring = *sharedRing;
    if (producer) {
      WaitFor([&] { return ring.WriteAvailable() >= kBlock; });
      ring.Write(block.bytes(), 0, kBlock);
    } else {
      WaitFor([&] { return ring.ReadAvailable() >= kBlock; });
      ring.Read(block.bytes(), 0, kBlock);
      benchmark::DoNotOptimize(block.data());
    }
  }
  if (producer) state.SetBytesProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_Ring4KTwoThreads)->ArgName("ring")->Arg(16384)->Arg(65536)->Threads(2)->UseRealTime();

}  // namespace
