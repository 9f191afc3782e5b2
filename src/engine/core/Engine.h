#pragma once
// The frame loop. One Engine exists per process (tests make one per case);
// it owns every scene object, runs the component passes of each frame,
// resumes routines and hands work from other threads to the main thread.
//
// One frame (Tick):
//   1. work posted from other threads (finished loads) runs
//   2. Start for components that became active
//   3. fixed steps (FixedUpdate, then routines waiting for the fixed step)
//   4. Update, then routines waiting for the next frame, time or a load
//   5. the animation pass (AnimationUpdate: animators, animations, particle systems)
//   6. LateUpdate
//   7. the GUI pass (OnGUI)
//   8. routines waiting for the end of the frame, then actions queued with AtEndOfFrame
//   9. destruction of objects and components marked with Destroy
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/ClientContext.h"
#include "engine/core/Clock.h"
#include "engine/core/Routine.h"

namespace engine {

class Component;
class GameObject;
class Object;

// Actions handed to the main thread by other threads.
class MainThreadQueue {
 public:
  void Post(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    actions_.push_back(std::move(action));
  }
  // Main thread: takes everything posted so far.
  void TakeAll(std::vector<std::function<void()>>& out) {
    std::lock_guard lock(mutex_);
    out.swap(actions_);
  }

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> actions_;
};

class Engine {
 public:
  explicit Engine(std::unique_ptr<Clock> clock = std::make_unique<RealClock>());
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of the current client (ClientContext::Current()); an engine
  // belongs to the client that was current when it was made, and its
  // frames, platform events and end run in that client.
  static Engine& Current();
  static bool Exists();
  ClientContext& context() const { return context_; }

  // Runs one frame with the time the clock has moved since the last one.
  void Tick();
  // Runs frames paced at Application::targetFrameRate until Quit() is
  // called or keepRunning returns false; then sends the quit event.
  // keepRunning is asked before each frame, afterFrame called after each
  // (where the player draws it).
  void Run(const std::function<bool()>& keepRunning = {}, const std::function<void()>& afterFrame = {});
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Platform events, delivered to every live component.
  void SendApplicationFocus(bool focus);
  void SendApplicationQuit();

  // Any thread: runs `action` on the main thread at the start of the next frame.
  void PostToMainThread(std::function<void()> action) { posted_->Post(std::move(action)); }
  // For work that may outlive the engine: posting to a queue whose engine
  // is gone does nothing.
  std::weak_ptr<MainThreadQueue> mainThreadQueue() const { return posted_; }

  // Main thread: runs `action` at the end of the current frame (outside a
  // frame: of the next one), just before the destruction pass.
  void AtEndOfFrame(std::function<void()> action) { endOfFrame_.push_back(std::move(action)); }

  // Replaces the current scene: every object of the current scene not marked
  // to survive scene changes is destroyed at the end of the frame; objects
  // created from now on belong to the new scene.
  void LoadScene(std::string name);
  const std::string& sceneName() const { return sceneName_; }
  int sceneId() const { return sceneId_; }

  Clock& clock() { return *clock_; }

  // Time of the current frame.
  std::int64_t frameCount() const { return frameCount_; }
  float deltaTime() const { return deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  double time() const { return time_; }
  double unscaledTime() const { return unscaledTime_; }
  double realtimeSinceStartup() const { return clock_->Now() - startTime_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  void SetFixedDeltaTime(float step) { fixedDeltaTime_ = step; }
  // A frame longer than this counts as this long in scaled time.
  float maximumDeltaTime = 1.0f / 3.0f;

  // Object and routine services used by GameObject and Component.
  GameObject* CreateObject(std::string name);
  void Register(Component* component);
  void Destroy(Object* object);
  void DestroyImmediate(Object* object);
  GameObject* Find(std::string_view nameOrPath) const;
  const std::vector<std::shared_ptr<GameObject>>& objects() const { return objects_; }
  // Live components, in the order they were attached.
  template <class T>
  T* FindComponent() const;

  RoutineId StartRoutine(Component* owner, Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines(const Component* owner);
  std::size_t routineCount() const { return routines_.size(); }

  // For awaiters: records what the running routine waits for.
  void SetWait(RoutineState& state, RoutineWait wait, double amount);
  void SetWait(RoutineState& state, std::shared_ptr<AsyncOperation> operation);

 private:
  enum class Phase { Idle, Fixed, Update, Late, Gui, EndOfFrame };
  struct RoutineEntry;

  void RunPosted();
  void RunEndOfFrame();
  void RunStarts();
  template <class F>
  void ForEachActive(F&& f);
  void ResumeRoutines(Phase phase);
  void SweepRoutines();
  void DestroyPending();
  void DestroyNow(Object* object);
  void DestroyObjectTree(GameObject* object);
  void DestroyComponent(Component* component);

  ClientContext& context_;
  std::unique_ptr<Clock> clock_;
  double startTime_ = 0;
  double lastNow_ = 0;
  std::int64_t frameCount_ = 0;
  std::int64_t fixedStepCount_ = 0;
  float deltaTime_ = 0, unscaledDeltaTime_ = 0;
  double time_ = 0, unscaledTime_ = 0;
  float timeScale_ = 1;
  float fixedDeltaTime_ = 0.02f;
  double fixedAccumulator_ = 0;
  bool quitRequested_ = false;
  Phase phase_ = Phase::Idle;

  std::string sceneName_;
  int sceneId_ = 1;
  std::vector<std::shared_ptr<GameObject>> objects_;
  std::vector<Component*> components_;
  std::vector<Component*> pendingStart_;
  std::vector<Object*> pendingDestroy_;
  bool componentsDirty_ = false;

  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::vector<std::function<void()>> runningPosted_;
  std::vector<std::function<void()>> endOfFrame_;
  RoutineId nextRoutineId_ = 1;

  std::shared_ptr<MainThreadQueue> posted_ = std::make_shared<MainThreadQueue>();
};

// Time of the current frame, read from the engine.
struct Time {
  static float deltaTime() { return Engine::Current().deltaTime(); }
  static float unscaledDeltaTime() { return Engine::Current().unscaledDeltaTime(); }
  static double time() { return Engine::Current().time(); }
  static double unscaledTime() { return Engine::Current().unscaledTime(); }
  static double realtimeSinceStartup() { return Engine::Current().realtimeSinceStartup(); }
  static float timeScale() { return Engine::Current().timeScale(); }
  static void SetTimeScale(float scale) { Engine::Current().SetTimeScale(scale); }
  static std::int64_t frameCount() { return Engine::Current().frameCount(); }
};

}  // namespace engine

#include "engine/core/Component.h"

namespace engine {
template <class T>
T* Engine::FindComponent() const {
  for (Component* c : components_)
    if (auto* t = dynamic_cast<T*>(c); t && t->IsAlive() && t->gameObject()->activeInHierarchy()) return t;
  return nullptr;
}
}  // namespace engine
