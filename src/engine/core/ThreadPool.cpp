#include "engine/core/ThreadPool.h"

#include <algorithm>

#include "engine/core/Guard.h"
#include "engine/core/Trace.h"

namespace engine {

ThreadPool::ThreadPool(unsigned maxThreads) : maxThreads_(std::max(1u, maxThreads)) {}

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
    // A new worker only when every one started is busy with earlier work.
    const std::size_t idle = workers_.size() - running_;
    if (queue_.size() > idle && workers_.size() < maxThreads_) workers_.emplace_back([this] { WorkerLoop(); });
  }
  wake_.notify_one();
}

void ThreadPool::WorkerLoop() {
  Trace::NameThisThread("worker");
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      work = std::move(queue_.front());
      queue_.pop_front();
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
