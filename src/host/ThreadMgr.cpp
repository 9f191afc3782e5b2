#include "host/ThreadMgr.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <thread>

#include "engine/core/ClientContext.h"
#include "engine/core/Engine.h"
#include "engine/core/Guard.h"
#include "engine/core/ThreadPool.h"

namespace Holmfast {
namespace {

// What a client's dispatching keeps beside its ThreadMgr.
struct Dispatch {
  // The live dispatcher, for queuing from any thread without touching the
  // singleton's shared handle (whose reference count every thread would contend on).
  std::atomic<ThreadMgr*> live{nullptr};
  std::map<int, std::deque<Action>> queueActions;  // main thread only
  std::atomic<std::int32_t> numThreads{0};
};

Dispatch& ClientDispatch() { return engine::ClientContext::Current().Get<Dispatch>(); }

}  // namespace

std::int32_t ThreadMgr::numThreads() { return ClientDispatch().numThreads.load(); }

void ThreadMgr::QueueMainThread(Action action, float time) {
  ThreadMgr* mgr = ClientDispatch().live.load(std::memory_order_acquire);
  if (!mgr) mgr = instance();  // first use, on the main thread during start-up
  mgr->QueueOnMainThread(std::move(action), time);
}

void ThreadMgr::Awake() {
  MonoSingleton::Awake();
  ThreadMgr* none = nullptr;
  ClientDispatch().live.compare_exchange_strong(none, this, std::memory_order_release);
}

void ThreadMgr::OnDestroy() {
  ThreadMgr* self = this;
  ClientDispatch().live.compare_exchange_strong(self, nullptr, std::memory_order_release);
}

void ThreadMgr::QueueOnMainThread(Action action, float time) {
  if (time > 0.01f) {
    std::lock_guard lock(delayedMutex_);
    // The delay becomes an absolute due time: 0.5 queued at game time 12 is due at 12.5.
    _delayed.push_back({static_cast<float>(engine::Time::time()) + time, std::move(action)});
  } else {
    std::lock_guard lock(actionsMutex_);
    _actions.push_back(std::move(action));
  }
}

void ThreadMgr::QueueActions(const engine::Object* obj, Action action) {
  if (!obj || !action) return;
  ClientDispatch().queueActions[obj->GetInstanceID()].push_back(std::move(action));
}

void ThreadMgr::RemoveAllQueueActions(const engine::Object* obj) {
  auto& queues = ClientDispatch().queueActions;
  if (!obj || queues.empty()) return;
  queues.erase(obj->GetInstanceID());
}

void ThreadMgr::RunAsync(Action action) {
  std::atomic<std::int32_t>& running = ClientDispatch().numThreads;
  while (running.load() >= maxThreads) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ++running;
  // The claim keeps the client, and so `running`, until the action is done.
  engine::ThreadPool::Shared().Submit([claim = engine::ClientContext::Claim(), &running, action = std::move(action)] {
    engine::ClientContext::Scope in(claim.context());
    try {
      action();
    } catch (...) {
      // Worker errors are the action's own business.
    }
    --running;
  });
}

void ThreadMgr::Init() { engine::GameObject::DontDestroyOnLoad(gameObject()); }

void ThreadMgr::Update() {
  RunPerObjectQueues();
  RunImmediate();
  RunDelayed();
}

void ThreadMgr::RunPerObjectQueues() {
  auto& queues = ClientDispatch().queueActions;
  std::vector<int> ids;
  ids.reserve(queues.size());
  for (auto& [id, list] : queues) ids.push_back(id);
  std::vector<int> emptied;
  for (int id : ids) {
    auto it = queues.find(id);
    if (it == queues.end()) continue;
    if (it->second.empty()) {
      emptied.push_back(id);
      continue;
    }
    Action action = std::move(it->second.front());
    it->second.pop_front();
    if (action) engine::RunGuarded(action);
  }
  for (int id : emptied) {
    auto it = queues.find(id);
    if (it != queues.end() && it->second.empty()) queues.erase(it);
  }
}

void ThreadMgr::RunImmediate() {
  {
    std::lock_guard lock(actionsMutex_);
    // Swapping under the lock lets the batch run unlocked; actions queued by the batch land in the
    // other vector and wait for the next step.
    _currentActions.swap(_actions);
    _actions.clear();
  }
  // A failing action is logged; the rest of the batch still runs.
  for (auto& action : _currentActions) engine::RunGuarded(action);
  _currentActions.clear();
}

void ThreadMgr::RunDelayed() {
  std::lock_guard lock(delayedMutex_);
  const double now = engine::Time::time();
  _currentDelayed.clear();
  for (std::size_t i = 0; i < _delayed.size(); ++i)
    if (_delayed[i].time <= now) _currentDelayed.push_back(i);
  if (_currentDelayed.empty()) return;
  // Items queued by these actions are appended after them, so the collected
  // indices stay valid. Each due item runs once and is removed, even if it failed.
  for (std::size_t index : _currentDelayed) {
    // Moved out before the call, because an action that queues another delayed one may reallocate
    // the vector.
    Action action = std::move(_delayed[index].action);
    engine::RunGuarded(action);
  }
  // Closes the gaps in one pass, keeping the order. With four items of which 0 and 2 were due,
  // item 1 moves to 0, item 3 moves to 1, and the size becomes 2.
  std::size_t kept = 0, due = 0;
  for (std::size_t i = 0; i < _delayed.size(); ++i) {
    if (due < _currentDelayed.size() && _currentDelayed[due] == i) {
      ++due;
      continue;
    }
    if (kept != i) _delayed[kept] = std::move(_delayed[i]);
    ++kept;
  }
  _delayed.resize(kept);
}

}  // namespace Holmfast
