// The cipher against memcpy over the same 64 KiB: enciphering a message
// body should cost no more than about two copies of it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "codec/Chlxor.h"

namespace {

constexpr std::size_t kSize = 64 * 1024;

// Cache-line aligned: a 16-byte offset between source and target (what
// malloc gives two vectors) sends glibc's memcpy down a slow path on some
// AMD parts, which would make the cipher look better than it is.
struct alignas(64) Block {
  std::uint8_t bytes[kSize];
};

std::unique_ptr<Block> Filled() {
  auto block = std::make_unique<Block>();
  for (std::size_t i = 0; i < kSize; ++i) block->bytes[i] = static_cast<std::uint8_t>(i * 31);
  return block;
}

void BM_ChlxorEncode64K(benchmark::State& state) {
  Holmfast::Chlxor::SetValid(true);
  Holmfast::Chlxor::Init();
  auto buffer = Filled();
  for (auto _ : state) {
    Holmfast::Chlxor::Encode(buffer->bytes, 0, kSize);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_ChlxorEncode64K);

void BM_ChlxorMemcpy64K(benchmark::State& state) {
  auto source = Filled();
  auto target = Filled();
  for (auto _ : state) {
    std::memcpy(target->bytes, source->bytes, kSize);
    benchmark::DoNotOptimize(target->bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_ChlxorMemcpy64K);

// A typical network frame: the body after the two-byte id.
void BM_ChlxorEncodeFrame1K(benchmark::State& state) {
  Holmfast::Chlxor::SetValid(true);
  Holmfast::Chlxor::Init();
  auto buffer = Filled();
  const std::span<std::uint8_t> frame(buffer->bytes, 1024);
  for (auto _ : state) {
    Holmfast::Chlxor::Encode(frame, 2, 1024);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (1024 - 2)));
}
BENCHMARK(BM_ChlxorEncodeFrame1K);

}  // namespace
