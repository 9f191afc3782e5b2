// Queuing actions for the main thread from eight threads at once:
// ThreadMgr.QueueMainThread against a bare mutex-and-vector queue.
#include <benchmark/benchmark.h>

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "host/ThreadMgr.h"

namespace {

constexpr int kThreads = 8;
// One iteration queues 8 * 10,000 = 80,000 actions, the number both benchmarks report as items.
constexpr int kPerThread = 10000;

template <class Queue>
void FromEightThreads(Queue&& queue) {
  // The callable is shared by all the threads and called concurrently, so it must do its own
  // locking. Starting and joining the threads is inside the timed part.
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kPerThread; ++i) queue([] {});
    });
  // Joining here means every action is queued before the caller drains, and keeps the captured
  // references valid.
  for (auto& t : threads) t.join();
}

void BM_ThreadMgrQueueMainThread(benchmark::State& state) {
  auto clock = std::make_unique<engine::ManualClock>();
  auto* manual = clock.get();
  engine::Engine eng(std::move(clock));
  // Called on this thread before the workers start using the static queue function.
  Holmfast::ThreadMgr::instance();
  for (auto _ : state) {
    FromEightThreads([](Holmfast::Action a) { Holmfast::ThreadMgr::QueueMainThread(std::move(a), 0); });
    state.PauseTiming();
    manual->Advance(1.0 / 30);
    eng.Tick();  // drains the queue
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kThreads * kPerThread);
}
BENCHMARK(BM_ThreadMgrQueueMainThread)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_BareMutexVectorQueue(benchmark::State& state) {
  std::mutex mutex;
  std::vector<std::function<void()>> queue;
  for (auto _ : state) {
    FromEightThreads([&](std::function<void()> a) {
      std::lock_guard lock(mutex);
      queue.push_back(std::move(a));
    });
    state.PauseTiming();
    for (auto& a : queue) a();
    // Clearing keeps the vector's capacity, so later iterations push without growing it again.
    queue.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kThreads * kPerThread);
}
BENCHMARK(BM_BareMutexVectorQueue)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
