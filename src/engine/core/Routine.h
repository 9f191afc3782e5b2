#pragma once
// Routines: step-wise work on the main thread, written as C++20 coroutines.
//
//   Routine Fade(Sprite* s) {
//     while (s->alpha > 0) { s->alpha -= 0.1f; co_await NextFrame{}; }
//   }
//   component->StartRoutine(Fade(sprite));
//
// A routine waits with co_await on NextFrame, EndOfFrame, FixedStep,
// WaitSeconds (scaled game time), WaitRealtime, an asynchronous operation,
// or another Routine (which then runs nested, at once, until it ends).
// Stopping a routine or destroying its component destroys the coroutine.
//
// A routine's body is a member function or a lambda, not a free or static
// function: clang 14 fails on the latter ("Cannot represent a difference
// across sections") when -fsanitize=function (part of undefined) and
// sanitizer coverage (-fsanitize=fuzzer) are both on, because it copies the
// function-type record into the resume and destroy parts, pointing back into
// the original function's section. A free routine therefore hands its work
// to a lambda of its own:
//
//   Routine Wait(double s) {
//     static constexpr auto routine = [](double s) -> Routine { co_await WaitSeconds(s); };
//     return routine(s);
//   }
#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

namespace engine {

class AsyncOperation;
class Component;
using RoutineId = std::uint64_t;

enum class RoutineWait { NextFrame, EndOfFrame, FixedStep, ScaledTime, RealTime, Operation };

// What the engine keeps for one started routine (and everything nested in it).
struct RoutineState {
  RoutineId id = 0;
  std::coroutine_handle<> leaf;  // the innermost coroutine, resumed next
  RoutineWait wait = RoutineWait::NextFrame;
  std::int64_t frame = 0;  // NextFrame/FixedStep: not before this frame
  double until = 0;        // ScaledTime/RealTime: due time
  std::shared_ptr<AsyncOperation> operation;
  bool done = false;
  std::exception_ptr error;  // escaped the outermost coroutine
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;  // the routine that awaits this one
    std::exception_ptr error;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  Handle release() { return std::exchange(handle_, {}); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

  // Awaiting a routine runs it nested: it starts at once, and the awaiting
  // routine continues when it ends (its error, if any, is rethrown there).
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept {
    handle_.promise().state = parent.promise().state;
    handle_.promise().continuation = parent;
    parent.promise().state->leaf = handle_;
    return handle_;
  }
  void await_resume() {
    if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
  }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {
// Records what the routine waits for; the engine resumes it when that holds.
struct WaitAwaiter {
  RoutineWait wait;
  double amount = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};
}  // namespace detail

struct NextFrame : detail::WaitAwaiter {
  NextFrame() : WaitAwaiter{RoutineWait::NextFrame} {}
};
struct EndOfFrame : detail::WaitAwaiter {
  EndOfFrame() : WaitAwaiter{RoutineWait::EndOfFrame} {}
};
struct FixedStep : detail::WaitAwaiter {
  FixedStep() : WaitAwaiter{RoutineWait::FixedStep} {}
};
struct WaitSeconds : detail::WaitAwaiter {
  explicit WaitSeconds(double seconds) : WaitAwaiter{RoutineWait::ScaledTime, seconds} {}
};
struct WaitRealtime : detail::WaitAwaiter {
  explicit WaitRealtime(double seconds) : WaitAwaiter{RoutineWait::RealTime, seconds} {}
};

// Work that finishes later (a file load, a web request); the engine sets it
// done on the main thread, at a frame boundary.
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  bool isDone() const { return done_; }
  // Main thread: marks the operation done; routines waiting on it resume in
  // the next routine pass.
  void Finish() { done_ = true; }

 private:
  bool done_ = false;
};

struct OperationAwaiter {
  std::shared_ptr<AsyncOperation> operation;
  bool await_ready() const noexcept { return !operation || operation->isDone(); }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

template <class T>
  requires std::derived_from<T, AsyncOperation>
OperationAwaiter operator co_await(const std::shared_ptr<T>& operation) {
  return OperationAwaiter{operation};
}

}  // namespace engine
