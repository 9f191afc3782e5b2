/*
 * Splits a shard's bots over worker threads, drives them frame by frame and gathers one report.
 * The constructor fixes which worker owns which bot and when it starts; Run then launches the
 * threads and polls them while each one loops in Work. During the run only atomics pass between
 * threads: the stop flag, the finished flags and the live counters that Sample adds up. A worker's
 * report is plain data, so Run reads it only after joining that thread.
 */
#include "tools/bots/BotRunner.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "host/ProcessMemory.h"
#include "startup/Bindings.h"

namespace Holmfast::bots {
namespace {

using Clock = std::chrono::steady_clock;

// Measures the calling thread alone, so both readings of a difference must be taken on the same
// thread.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

Clock::duration Seconds(double s) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

}  // namespace

// One thread's bots: those of its local indexes, in start order.
struct BotRunner::Worker {
  std::vector<std::uint64_t> ids;
  std::vector<Clock::duration> startAt;  // after the run's start
  LiveCounters live;
  std::atomic<std::uint64_t> started{0}, running{0};
  std::atomic<bool> finished{false};
  BotReport report;  // of its ended bots; read once the thread is joined
  std::thread thread;
};

BotRunner::BotRunner(RunOptions options) : options_(std::move(options)) {
  const std::uint64_t count = options_.bot.count, n = std::max<std::uint64_t>(1, options_.shardCount);
  // Neighbouring shards share the same rounded bound, so no id is lost or run twice: 10 bots in 3
  // shards give [0,3), [3,6) and [6,10).
  first_ = count * options_.shardIndex / n;
  last_ = count * (options_.shardIndex + 1) / n;
  unsigned threads = options_.threads ? options_.threads : std::max(1u, std::thread::hardware_concurrency());
  // No more threads than bots, but at least one: 3 bots on 8 cores get 3 threads, and an empty
  // slice gets one that ends at once.
  threads = static_cast<unsigned>(std::clamp<std::uint64_t>(last_ - first_, 1, threads));
  for (unsigned t = 0; t < threads; ++t) workers_.push_back(std::make_unique<Worker>());
  const double shardRamp = options_.ramp / static_cast<double>(n);
  for (std::uint64_t local = 0; local < last_ - first_; ++local) {
    // Dealing the bots out in turn spreads the ramp over the threads and leaves each worker's
    // start times ascending, which Work relies on.
    Worker& worker = *workers_[local % threads];
    worker.ids.push_back(first_ + local);
    // With a ramp of 100 and 4 shards the pace is 25 a second, so local bot 50 starts after 2 s. A
    // ramp of 0 starts all at once.
    worker.startAt.push_back(shardRamp > 0 ? Seconds(static_cast<double>(local) / shardRamp) : Clock::duration{});
  }
}

// Destroying a joinable std::thread ends the process, so threads still running, say after
// `progress` threw in Run, are stopped and joined first.
BotRunner::~BotRunner() {
  Stop();
  for (auto& worker : workers_)
    if (worker->thread.joinable()) worker->thread.join();
}

BotReport BotRunner::Run(const std::function<void(const Progress&)>& progress) {
  // The class registry is the process's: described once here, it is only
  // read by the bots' threads, which would otherwise each describe it at
  // their start-up, at the same time.
  RegisterHostClasses();
  // Read after the registration above, so the registry's memory is not charged to the bots.
  const double baseMemory = ResidentBytes();
  double peakMemory = baseMemory;
  // Set before any thread exists, since Work reads it without a lock.
  start_ = Clock::now();
  for (auto& worker : workers_) worker->thread = std::thread([this, &worker = *worker] { Work(worker); });
  double nextProgress = 1;
  bool working = true;
  while (working) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    working = std::any_of(workers_.begin(), workers_.end(), [](const auto& w) { return !w->finished.load(); });
    peakMemory = std::max(peakMemory, ResidentBytes());
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    // The last pass reports too, even within a second of the one before, so the final totals are
    // shown.
    if (progress && (seconds >= nextProgress || !working)) {
      progress(Sample(seconds));
      nextProgress += 1;
    }
  }
  BotReport report;
  for (auto& worker : workers_) {
    worker->thread.join();
    report.Merge(worker->report);
  }
  // The merges added one shard per worker: four workers would leave 5 here, though they are all
  // one shard.
  report.shards = 1;
  report.seconds = std::chrono::duration<double>(Clock::now() - start_).count();
  report.memoryBytes = std::max(0.0, peakMemory - baseMemory);
  return report;
}

// The counters are read one by one while bots run, so a sample may mix slightly different moments.
Progress BotRunner::Sample(double seconds) const {
  Progress p;
  p.seconds = seconds;
  p.bots = last_ - first_;
  for (const auto& w : workers_) {
    p.started += w->started.load(std::memory_order_relaxed);
    p.running += w->running.load(std::memory_order_relaxed);
    p.connected += w->live.connected.load(std::memory_order_relaxed);
    p.messagesOut += w->live.messagesOut.load(std::memory_order_relaxed);
    p.messagesIn += w->live.messagesIn.load(std::memory_order_relaxed);
    p.errors += w->live.errors.load(std::memory_order_relaxed);
  }
  return p;
}

void BotRunner::Work(Worker& worker) {
  const double cpuAtStart = ThreadCpuSeconds();
  const auto frame = Seconds(1 / options_.frameRate);
  const auto end = start_ + Seconds(options_.durationSeconds);
  std::vector<std::unique_ptr<Bot>> bots;
  std::size_t next = 0;  // the next of its bots to start
  // Its counts go to the worker's report; destroying it ends it, if it
  // has not ended by itself.
  auto retire = [&](std::unique_ptr<Bot>& bot) {
    worker.report.Merge(bot->report());
    bot.reset();
  };
  auto nextFrame = Clock::now();
  while (!stop_.load(std::memory_order_relaxed)) {
    const auto now = Clock::now();
    if (now >= end) break;
    // Every bot already due is started in this pass, so a slow frame delays starts but drops none.
    while (next < worker.ids.size() && now - start_ >= worker.startAt[next]) {
      bots.push_back(std::make_unique<Bot>(options_.bot, worker.ids[next++], worker.live));
      worker.started.fetch_add(1, std::memory_order_relaxed);
    }
    // retire leaves a null in the vector, and the nulls are erased after the loop so that its
    // iterators stay valid.
    for (auto& bot : bots)
      if (!bot->Step()) retire(bot);
    std::erase(bots, nullptr);
    worker.running.store(bots.size(), std::memory_order_relaxed);
    if (next == worker.ids.size() && bots.empty()) break;
    nextFrame += frame;
    if (nextFrame < Clock::now()) nextFrame = Clock::now();  // behind: no burst to catch up
    // Sleeping no later than `end` keeps a low frame rate from stretching the run.
    std::this_thread::sleep_until(std::min(nextFrame, end));
  }
  for (auto& bot : bots) retire(bot);
  worker.running.store(0, std::memory_order_relaxed);
  // Taken after the last bots are destroyed, so their teardown counts as CPU time as well.
  worker.report.cpuSeconds += ThreadCpuSeconds() - cpuAtStart;
  worker.finished.store(true);
}

}  // namespace Holmfast::bots
