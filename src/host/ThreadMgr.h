#pragma once
// The main-thread dispatcher: other threads, and main-thread code that
// wants to run something later, queue actions here; its per-frame step
// runs them on the main thread. It also runs actions on worker threads,
// at most eight at a time. Each client has its own dispatcher, queues and
// worker count: a thread queues to the client current on it, and a worker
// action runs in the client that handed it over.
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/reflect/Object.h"
#include "host/Singleton.h"

namespace Holmfast {

using Action = std::function<void()>;

class ThreadMgr final : public MonoSingleton<ThreadMgr> {
 public:
  static constexpr const char* FullTypeName = "Holmfast.ThreadMgr";

  struct DelayedQueueItem {
    float time;  // due, in scaled game seconds since start
    Action action;
  };

  static constexpr std::int32_t maxThreads = 8;
  // The current client's worker actions running now.
  static std::int32_t numThreads();

  // Any thread. A time above 0.01 s waits that long in game time; anything
  // else runs in the next step.
  static void QueueMainThread(Action action, float time = 0);
  void QueueOnMainThread(Action action, float time = 0);

  // Main thread: one action per object and frame, in queuing order.
  static void QueueActions(const engine::Object* obj, Action action);
  static void RemoveAllQueueActions(const engine::Object* obj);

  // Runs `action` on a worker thread, in the current client; blocks while
  // eight of the client's are running. The client ends after its actions.
  static void RunAsync(Action action);

  void Init() override;

 protected:
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void RunPerObjectQueues();
  void RunImmediate();
  void RunDelayed();

  std::mutex actionsMutex_;
  std::vector<Action> _actions;
  std::vector<Action> _currentActions;
  // Recursive: a delayed action may queue more delayed actions while the step holds the lock.
  std::recursive_mutex delayedMutex_;
  std::vector<DelayedQueueItem> _delayed;
  std::vector<std::size_t> _currentDelayed;
};

}  // namespace Holmfast
