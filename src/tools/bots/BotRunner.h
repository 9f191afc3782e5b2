#pragma once
// Runs a run's bots (or one shard's slice of them) on a pool of threads:
// each thread makes, steps and ends its own bots, every bot at the frame
// rate on real time. Bots start at the ramp's pace and play until their
// script calls bot.Done() or the run's duration is over.
//
// A shard I of N runs the bots with ids [count*I/N, count*(I+1)/N), their
// seeds those of one run of all of them, and starts them at ramp/N a
// second, so N shards together start `ramp` a second.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "tools/bots/Bot.h"
#include "tools/bots/BotReport.h"

namespace Holmfast::bots {

struct RunOptions {
  BotSettings bot;           // its count is the whole run's
  double ramp = 100;         // bots started a second, all shards together
  double durationSeconds = 60;
  double frameRate = 30;
  unsigned threads = 0;      // 0: one per core
  std::uint64_t shardIndex = 0, shardCount = 1;
};

// What the progress line shows, once a second.
struct Progress {
  double seconds = 0;
  std::uint64_t started = 0, running = 0, bots = 0;
  std::int64_t connected = 0;
  std::uint64_t messagesOut = 0, messagesIn = 0, errors = 0;  // so far
};

class BotRunner {
 public:
  explicit BotRunner(RunOptions options);
  ~BotRunner();

  // Runs the bots to the end; `progress` hears from the calling thread
  // once a second. Returns the report of this shard.
  BotReport Run(const std::function<void(const Progress&)>& progress = {});
  // Ends the run early (any thread, a signal handler's thread too): bots
  // still playing are ended at their next frame.
  void Stop() { stop_.store(true, std::memory_order_relaxed); }

 private:
  struct Worker;
  void Work(Worker& worker);
  Progress Sample(double seconds) const;

  RunOptions options_;
  std::uint64_t first_ = 0, last_ = 0;  // the ids this shard runs: [first, last)
  std::atomic<bool> stop_{false};
  std::chrono::steady_clock::time_point start_;
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace Holmfast::bots
