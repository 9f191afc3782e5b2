/*
 * Runs submitted jobs on a fixed set of threads that share one queue under a mutex. Submit wakes
 * one worker, which takes the oldest job and runs it with the mutex released.
 */
#include "engine/ThreadPool.h"

#include <algorithm>

#include "engine/Guard.h"

namespace engine {

ThreadPool::ThreadPool(unsigned threads) {
  for (unsigned i = 0; i < std::max(1u, threads); ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& w : workers_) w.join();
}

void ThreadPool::Submit(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  wake_.notify_one();
}

void ThreadPool::WorkerLoop() {
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // The wait ends with an empty queue only when stopping, so jobs still queued at destruction
      // are run first.
      if (queue_.empty()) return;
      work = std::move(queue_.front());
      queue_.pop_front();
      // Counted under the lock that covers the pop, so WaitIdle cannot miss a job between queue
      // and execution.
      ++running_;
    }
    RunGuarded(work);
    work = nullptr;  // what it captured goes before the pool counts as idle
    std::lock_guard lock(mutex_);
    if (--running_ == 0 && queue_.empty()) idle_.notify_all();
  }
}

bool ThreadPool::WaitIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [this] { return queue_.empty() && running_ == 0; });
}

ThreadPool& ThreadPool::Shared() {
  // Enough threads for RunAsync's eight actions and the loaders beside them.
  static ThreadPool pool(std::max(10u, std::thread::hardware_concurrency()));
  return pool;
}

}  // namespace engine
