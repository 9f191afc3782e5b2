#pragma once
// A pool of worker threads for file work and background actions. Workers
// start as work arrives (up to the pool's size) rather than all at once, so
// a process that needs few pays for few.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class ThreadPool {
 public:
  explicit ThreadPool(unsigned maxThreads);
  ~ThreadPool();  // finishes the queued work, then joins
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void Submit(std::function<void()> work);
  // Waits until no work is queued or running, at most `limit`; false when
  // it timed out. For code that steps frames by hand and must know that the
  // file work it started has been handed over.
  bool WaitIdle(std::chrono::milliseconds limit);

  // The process-wide pool, sized to the machine.
  static ThreadPool& Shared();

 private:
  void WorkerLoop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  unsigned running_ = 0;
  unsigned maxThreads_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace engine
