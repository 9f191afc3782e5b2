/*
 * Drives the frames and owns the scene's objects. Objects are held in objects_, while components_
 * is a list of plain pointers that the passes of Tick walk by index. To keep such walks valid,
 * destroying a component only nulls its slot there and stopping a routine only sets a flag;
 * DestroyPending and SweepRoutines tidy up at the end of the frame. Coroutines come in from the
 * other side: an awaiter records its wait through SetWait, and ResumeRoutines continues the
 * routine once that wait is due in the matching phase.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace engine {

// One started routine. Its address must not change, because the coroutine's promise points at
// state; routines_ therefore holds it by unique_ptr. It owns the outermost coroutine frame.
struct Engine::RoutineEntry {
  RoutineState state;
  Routine::Handle top;
  Ref<Component> owner;
  bool cancelled = false;

  ~RoutineEntry() {
    if (top) top.destroy();
  }
};

Engine::Engine(std::unique_ptr<Clock> clock) : context_(ClientContext::Current()), clock_(std::move(clock)) {
  if (context_.engine_) throw std::logic_error("an Engine already exists in this client");
  context_.engine_ = this;
  startTime_ = lastNow_ = clock_->Now();
}

Engine::~Engine() {
  ClientContext::Scope in(context_);
  // Tear the scene down the way process end does: every object is destroyed.
  while (!objects_.empty()) {
    // Works on a copy, since OnDestroy may create objects and so grow objects_; the outer loop
    // goes round again until those are gone too.
    auto roots = objects_;
    for (auto& object : roots)
      if (object->IsAlive() && !object->transform().parent()) DestroyNow(object.get());
    std::erase_if(objects_, [](auto& o) { return !o->IsAlive(); });
  }
  routines_.clear();
  context_.engine_ = nullptr;
}

Engine& Engine::Current() {
  Engine* engine = ClientContext::Current().engine();
  if (!engine) throw std::logic_error("no Engine exists in this client");
  return *engine;
}

bool Engine::Exists() { return ClientContext::Current().engine() != nullptr; }

void Engine::Tick() {
  // A frame runs in the engine's own client, whichever is current where it is called.
  ClientContext::Scope in(context_);
  TraceSpan frame("frame", "engine");
  double now = clock_->Now();
  unscaledDeltaTime_ = static_cast<float>(now - lastNow_);
  lastNow_ = now;
  ++frameCount_;
  // Only scaled time is capped: after a stall of 0.5 s, with the cap at 1/3 s and a scale of 1,
  // deltaTime_ is 0.333 while unscaledDeltaTime_ is 0.5.
  deltaTime_ = std::min(unscaledDeltaTime_, maximumDeltaTime) * timeScale_;
  time_ += deltaTime_;
  unscaledTime_ += unscaledDeltaTime_;

  {
    TraceSpan span("start", "engine");
    RunPosted();
    RunStarts();
  }

  if (timeScale_ > 0 && fixedDeltaTime_ > 0) {
    TraceSpan span("fixed update", "engine");
    fixedAccumulator_ += deltaTime_;
    // With a step of 0.02, a frame of 0.05 runs two steps and keeps 0.01 for later. At most 8
    // steps run per frame, so slow steps cannot pile up more and more work.
    for (int steps = 0; fixedAccumulator_ >= fixedDeltaTime_ && steps < 8; ++steps) {
      fixedAccumulator_ -= fixedDeltaTime_;
      ++fixedStepCount_;
      phase_ = Phase::Fixed;
      ForEachActive([](Component* c) { c->FixedUpdate(); });
      ResumeRoutines(Phase::Fixed);
    }
    // Drops the backlog that the limit left: of 0.333 s, 8 steps use 0.16, and the remaining 0.173
    // is cut to one step of 0.02.
    fixedAccumulator_ = std::min<double>(fixedAccumulator_, fixedDeltaTime_);
  }

  phase_ = Phase::Update;
  {
    TraceSpan span("update", "engine");
    ForEachActive([](Component* c) { c->Update(); });
    ResumeRoutines(Phase::Update);
  }
  {
    TraceSpan span("animation", "engine");
    ForEachActive([](Component* c) { c->AnimationUpdate(); });
  }
  phase_ = Phase::Late;
  {
    TraceSpan span("late update", "engine");
    ForEachActive([](Component* c) { c->LateUpdate(); });
  }
  phase_ = Phase::Gui;
  {
    TraceSpan span("gui", "engine");
    ForEachActive([](Component* c) { c->OnGUI(); });
  }
  phase_ = Phase::EndOfFrame;
  {
    TraceSpan span("end of frame", "engine");
    ResumeRoutines(Phase::EndOfFrame);
    RunEndOfFrame();
  }
  phase_ = Phase::Idle;

  // No pass is walking routines_ any more, so entries can be erased. Routines cancelled by the
  // destruction that follows wait for the next sweep; until then ResumeRoutines skips them.
  SweepRoutines();
  DestroyPending();
}

void Engine::Run(const std::function<bool()>& keepRunning, const std::function<void()>& afterFrame) {
  auto next = std::chrono::steady_clock::now();
  bool first = true;
  // Paced before each frame but the first, so the last frame is not followed by a wait.
  while (!quitRequested_ && (!keepRunning || keepRunning())) {
    int fps = Application::targetFrameRate();
    if (!first && fps > 0) {
      // The deadline moves by whole intervals (16,666,666 ns at 60 fps), so a late wake-up
      // shortens the following wait instead of adding up.
      next += std::chrono::nanoseconds(1'000'000'000 / fps);
      auto now = std::chrono::steady_clock::now();
      if (next > now)
        std::this_thread::sleep_until(next);
      else
        next = now;  // behind schedule: do not try to catch up
    } else {
      next = std::chrono::steady_clock::now();
    }
    first = false;
    Tick();
    if (afterFrame) afterFrame();
  }
  SendApplicationQuit();
}

void Engine::SendApplicationFocus(bool focus) {
  ClientContext::Scope in(context_);
  auto list = components_;
  for (Component* c : list)
    if (c && c->IsAlive()) RunGuarded([&] { c->OnApplicationFocus(focus); });
}

void Engine::SendApplicationQuit() {
  ClientContext::Scope in(context_);
  auto list = components_;
  for (Component* c : list)
    if (c && c->IsAlive()) RunGuarded([&] { c->OnApplicationQuit(); });
}

void Engine::RunPosted() {
  // The actions run after the queue's lock is released, so an action may post again; what it posts
  // runs next frame.
  posted_->TakeAll(runningPosted_);
  for (auto& action : runningPosted_) RunGuarded(action);
  runningPosted_.clear();
}

void Engine::RunEndOfFrame() {
  // Actions queued by these actions run at the end of the next frame.
  auto actions = std::move(endOfFrame_);
  endOfFrame_.clear();
  for (auto& action : actions) RunGuarded(action);
}

void Engine::RunStarts() {
  // Components attached during a Start are started in the same pass.
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    // Read by index each round, as a Start that attaches components may reallocate the list. A
    // component that is not active keeps its place, so its Start waits until it is.
    Component* c = pendingStart_[i];
    if (!c || !c->IsAlive()) {
      pendingStart_[i] = nullptr;
    } else if (c->isActiveAndEnabled()) {
      c->started_ = true;
      pendingStart_[i] = nullptr;
      RunGuarded([&] { c->Start(); });
    }
  }
  std::erase(pendingStart_, nullptr);
}

template <class F>
void Engine::ForEachActive(F&& f) {
  // Components attached during the pass join from the next frame on.
  const std::size_t count = components_.size();
  // The index stays valid because DestroyComponent nulls slots and leaves the length alone. The
  // started_ test holds back components that became active after RunStarts: they get no updates
  // before their Start.
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (c && c->started_ && c->isActiveAndEnabled()) RunGuarded([&] { f(c); });
  }
}

void Engine::LoadScene(std::string name) {
  // Marks roots only, since their children go with them. Objects kept across scenes have sceneId_
  // 0, which the engine's own id, starting at 1 and rising, does not match.
  for (auto& object : objects_)
    if (object->IsAlive() && object->sceneId() == sceneId_ && !object->transform().parent()) Destroy(object.get());
  sceneName_ = std::move(name);
  ++sceneId_;
}

GameObject* Engine::CreateObject(std::string name) {
  auto object = std::make_shared<GameObject>(std::move(name));
  object->sceneId_ = sceneId_;
  objects_.push_back(object);
  return object.get();
}

void Engine::Register(Component* component) {
  components_.push_back(component);
  pendingStart_.push_back(component);
}

// A bare name such as "Door" matches an active object at any depth, "/Door" only a root, and
// "House/Door" a child of a root named House.
GameObject* Engine::Find(std::string_view nameOrPath) const {
  std::string_view path = nameOrPath;
  bool rooted = !path.empty() && path.front() == '/';
  if (rooted) path.remove_prefix(1);
  auto slash = path.find('/');
  if (slash == std::string_view::npos && !rooted) {
    for (auto& object : objects_)
      if (object->IsAlive() && object->activeInHierarchy() && object->name() == path) return object.get();
    return nullptr;
  }
  std::string_view rootName = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (auto& object : objects_) {
    if (!object->IsAlive() || object->transform().parent() || object->name() != rootName) continue;
    // Transform::Find ignores activity, so it is checked on the result. Without an active match
    // here, the search goes on with the next root of the same name.
    Transform* found = rest.empty() ? &object->transform() : object->transform().Find(rest);
    if (found && found->gameObject()->activeInHierarchy()) return found->gameObject();
  }
  return nullptr;
}

void Engine::Destroy(Object* object) {
  if (object && object->IsAlive() &&
      std::find(pendingDestroy_.begin(), pendingDestroy_.end(), object) == pendingDestroy_.end())
    pendingDestroy_.push_back(object);
}

void Engine::DestroyImmediate(Object* object) {
  if (!object || !object->IsAlive()) return;
  DestroyNow(object);
  std::erase_if(objects_, [](auto& o) { return !o->IsAlive(); });
}

void Engine::DestroyPending() {
  // Destruction may mark more objects (from OnDestroy); they go in this frame too.
  while (!pendingDestroy_.empty()) {
    auto batch = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (Object* object : batch) DestroyNow(object);
  }
  std::erase_if(objects_, [](auto& o) { return !o->IsAlive(); });
  if (componentsDirty_) {
    std::erase(components_, nullptr);
    componentsDirty_ = false;
  }
}

void Engine::DestroyNow(Object* object) {
  if (!object->IsAlive()) return;
  // Keep the object alive until its destruction has run through.
  auto keep = object->shared_from_this();
  if (auto* go = dynamic_cast<GameObject*>(object))
    DestroyObjectTree(go);
  else if (auto* c = dynamic_cast<Component*>(object))
    DestroyComponent(c);
}

// Takes the subtree apart from the leaves up. Each recursive call ends by unparenting its object,
// which lowers childCount here and ends the loop.
void Engine::DestroyObjectTree(GameObject* object) {
  auto keep = object->shared_from_this();
  while (object->transform().childCount() > 0) {
    GameObject* child = object->transform().GetChild(object->transform().childCount() - 1)->gameObject();
    DestroyObjectTree(child);
  }
  for (auto it = object->components_.rbegin(); it != object->components_.rend(); ++it) DestroyComponent(it->get());
  object->components_.clear();
  object->transform().SetParent(nullptr, false);
  object->MarkDestroyed();
}

void Engine::DestroyComponent(Component* component) {
  if (!component->IsAlive()) return;
  auto keep = component->shared_from_this();
  if (component->active_) {
    component->active_ = false;
    RunGuarded([&] { component->OnDisable(); });
  }
  if (component->awoken_) RunGuarded([&] { component->OnDestroy(); });
  component->MarkDestroyed();
  StopAllRoutines(component);
  auto& list = component->gameObject_->components_;
  std::erase_if(list, [component](auto& c) { return c.get() == component; });
  for (auto& c : components_)
    if (c == component) {
      // Nulled, not erased: a pass may be walking components_ by index right now, even the one
      // that led here.
      c = nullptr;
      componentsDirty_ = true;
    }
  std::erase(pendingStart_, component);
}

// ---- routines ----

RoutineId Engine::StartRoutine(Component* owner, Routine routine) {
  if (!routine) return 0;
  auto entry = std::make_unique<RoutineEntry>();
  entry->state.id = nextRoutineId_++;
  entry->top = routine.release();
  entry->owner = Ref<Component>(owner);
  // The awaiters write their wait through this pointer, so it must be set before the first resume.
  entry->top.promise().state = &entry->state;
  entry->state.leaf = entry->top;
  RoutineEntry& e = *entry;
  routines_.push_back(std::move(entry));
  e.state.leaf.resume();
  if (e.state.error) {
    RunGuarded([&] { std::rethrow_exception(std::exchange(e.state.error, nullptr)); });
  }
  return e.state.id;
}

// Only flags the entry: a routine may stop itself, and its frame must not be destroyed while it
// runs. It then goes on to its next wait and is not resumed.
void Engine::StopRoutine(RoutineId id) {
  for (auto& e : routines_)
    if (e->state.id == id) e->cancelled = true;
}

// Entries whose owner reference is already empty are cancelled as well, so DestroyComponent can
// call this after MarkDestroyed, whatever the Ref yields by then.
void Engine::StopAllRoutines(const Component* owner) {
  for (auto& e : routines_)
    if (e->owner.get() == owner || !e->owner) e->cancelled = true;
}

void Engine::SetWait(RoutineState& state, RoutineWait wait, double amount) {
  state.wait = wait;
  state.operation.reset();
  switch (wait) {
    // A wait made in frame 10 is due in 11. Without the + 1, a routine started in Update would be
    // resumed by the pass right after it, in the same frame.
    case RoutineWait::NextFrame: state.frame = frameCount_ + 1; break;
    case RoutineWait::FixedStep: state.frame = fixedStepCount_ + 1; break;
    // Due at the end of this same frame, but a wait made during the end-of-frame pass is put off
    // to the next.
    case RoutineWait::EndOfFrame: state.frame = phase_ == Phase::EndOfFrame ? frameCount_ + 1 : frameCount_; break;
    case RoutineWait::ScaledTime:
      state.frame = frameCount_ + 1;
      // Counted from the frame's time, not the moment of the call: 0.5 s from time 2.0, with
      // frames at 2.2, 2.4 and 2.6, resumes at 2.6.
      state.until = time_ + amount;
      break;
    case RoutineWait::RealTime:
      state.frame = frameCount_ + 1;
      state.until = unscaledTime_ + amount;
      break;
    case RoutineWait::Operation: break;
  }
}

void Engine::SetWait(RoutineState& state, std::shared_ptr<AsyncOperation> operation) {
  state.wait = RoutineWait::Operation;
  state.frame = frameCount_ + 1;
  state.operation = std::move(operation);
}

void Engine::ResumeRoutines(Phase phase) {
  auto due = [&](const RoutineState& s) {
    switch (s.wait) {
      case RoutineWait::FixedStep: return phase == Phase::Fixed && fixedStepCount_ >= s.frame;
      case RoutineWait::EndOfFrame: return phase == Phase::EndOfFrame && frameCount_ >= s.frame;
      case RoutineWait::NextFrame: return phase == Phase::Update && frameCount_ >= s.frame;
      case RoutineWait::ScaledTime: return phase == Phase::Update && frameCount_ >= s.frame && time_ >= s.until;
      case RoutineWait::RealTime:
        return phase == Phase::Update && frameCount_ >= s.frame && unscaledTime_ >= s.until;
      case RoutineWait::Operation:
        return phase == Phase::Update && frameCount_ >= s.frame && s.operation->isDone();
    }
    return false;
  };
  // Routines started during the pass have already run to their first wait.
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    RoutineEntry& e = *routines_[i];
    if (e.cancelled || e.state.done) continue;
    if (!e.owner) {
      e.cancelled = true;
      continue;
    }
    if (!due(e.state)) continue;
    e.state.operation.reset();
    // leaf is the innermost coroutine, the one suspended at the wait; top may itself be waiting
    // for it to finish.
    e.state.leaf.resume();
    if (e.state.error) RunGuarded([&] { std::rethrow_exception(std::exchange(e.state.error, nullptr)); });
  }
}

void Engine::SweepRoutines() {
  std::erase_if(routines_, [](auto& e) { return e->cancelled || e->state.done; });
}

void detail::WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
  RoutineState& state = *h.promise().state;
  state.leaf = h;
  Engine::Current().SetWait(state, wait, amount);
}

void OperationAwaiter::await_suspend(Routine::Handle h) noexcept {
  RoutineState& state = *h.promise().state;
  state.leaf = h;
  Engine::Current().SetWait(state, operation);
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& promise = h.promise();
  // A nested routine hands control straight back to its caller, with no frame in between, and the
  // caller becomes the leaf again.
  if (promise.continuation) {
    promise.state->leaf = promise.continuation;
    return promise.continuation;
  }
  // The outermost routine ends here. Its frame stays until the entry is erased; the error goes to
  // state, where StartRoutine or ResumeRoutines picks it up.
  promise.state->done = true;
  promise.state->error = promise.error;
  return std::noop_coroutine();
}

}  // namespace engine
