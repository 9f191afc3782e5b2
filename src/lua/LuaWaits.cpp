// Coroutine waits: the base script's coroutine.wait and friends hand the
// running coroutine to host.wait and yield; a routine of the runner
// component resumes it.
#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "lua/LuaInternal.h"
#include "lua/LuaState.h"

namespace lua {
namespace detail {

// host.wait(co, kind, amount), host.stop(co): upvalue State.
int Binding::Wait(lua_State* L) {
  // The waiting coroutine is argument 1, which need not be the thread L that makes the call.
  luaL_checktype(L, 1, LUA_TTHREAD);
  int kind = static_cast<int>(luaL_checkinteger(L, 2));
  double amount = luaL_optnumber(L, 3, 0);
  State* s = StateUp(L);
  // ScheduleWait reports failure by its result, so the Lua error is raised only after its C++
  // objects are gone.
  return s->ScheduleWait(L, kind, amount) < 0 ? s->RaiseError(L) : 0;
}

int Binding::Stop(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTHREAD);
  StateUp(L)->StopWait(lua_tothread(L, 1));
  return 0;
}

engine::Routine Binding::WaitRoutine(std::shared_ptr<Link> link, lua_State* co, int ref, std::uint64_t serial,
                                     int kind, double amount) {
  // The body is a lambda (see engine/core/Routine.h).
  static constexpr auto routine = [](std::shared_ptr<Link> link, lua_State* co, int ref, std::uint64_t serial,
                                     int kind, double amount) -> engine::Routine {
    // However the routine ends (resumed, stopped, its component destroyed),
    // the coroutine's registry reference goes with it.
    struct Guard {
      std::shared_ptr<Link> link;
      lua_State* co;
      int ref;
      std::uint64_t serial;
      ~Guard() {
        // link->state is null once the State is gone, and then there is no registry left to
        // release into.
        if (link->state) link->state->ForgetWait(co, serial, ref);
      }
    } guard{link, co, ref, serial};
    // `amount` is seconds for kind 0 and frames for kind 1; the other kinds ignore it.
    switch (kind) {
      case 0: co_await engine::WaitSeconds{amount}; break;
      case 1:
        // Waits at least one frame: 0 gives 1, and 2.9 is truncated to 2.
        for (int i = 0, n = std::max(1, static_cast<int>(amount)); i < n; ++i) co_await engine::NextFrame{};
        break;
      case 2: co_await engine::FixedStep{}; break;
      default: co_await engine::EndOfFrame{}; break;
    }
    // The guard still holds the registry reference here, so the coroutine cannot be collected
    // while it runs.
    if (State* s = link->state) s->ResumeWaiting(co, serial);
  };
  return routine(std::move(link), co, ref, serial, kind, amount);
}

}  // namespace detail

void State::SetCoroutineRunner(engine::Component* runner) {
  // The pending routines were started on the old runner, so they end before it is replaced.
  StopAllWaits();
  runner_ = engine::Ref<engine::Component>(runner);
}

void State::StopAllWaits() {
  if (engine::Engine::Exists())
    for (auto& [co, wait] : waits_) engine::Engine::Current().StopRoutine(wait.routine);
  waits_.clear();
}

int State::ScheduleWait(lua_State* L, int kind, double amount) {
  engine::Component* runner = runner_.get();
  if (!runner || !engine::Engine::Exists()) {
    error_ = "no component runs the coroutine waits of this state";
    return -1;
  }
  try {
    lua_State* co = lua_tothread(L, 1);
    lua_pushvalue(L, 1);
    // Keeps the coroutine alive while it waits, even if the script drops it; the routine's guard
    // gives the reference back.
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    // Tells successive waits of one coroutine apart, so a late end of wait 7 cannot remove the
    // entry of wait 8.
    std::uint64_t serial = nextWaitSerial_++;
    if (auto it = waits_.find(co); it != waits_.end()) engine::Engine::Current().StopRoutine(it->second.routine);
    engine::RoutineId id = runner->StartRoutine(detail::Binding::WaitRoutine(link_, co, ref, serial, kind, amount));
    waits_[co] = Wait{serial, id};
    return 0;
  } catch (const std::exception& e) {
    error_ = std::string("coroutine wait: ") + e.what();
    return -1;
  }
}

// Returns a copy, so a caller can stop waits while walking the list.
std::vector<lua_State*> State::WaitingThreads() const {
  std::vector<lua_State*> threads;
  threads.reserve(waits_.size());
  for (const auto& [co, wait] : waits_) threads.push_back(co);
  return threads;
}

void State::StopWait(lua_State* co) {
  auto it = waits_.find(co);
  if (it == waits_.end()) return;
  if (engine::Engine::Exists()) engine::Engine::Current().StopRoutine(it->second.routine);
  waits_.erase(it);
}

void State::ForgetWait(lua_State* co, std::uint64_t serial, int ref) {
  // The reference belongs to the ending routine and is freed in any case; the entry goes only if
  // no newer wait has replaced it.
  luaL_unref(L_, LUA_REGISTRYINDEX, ref);
  auto it = waits_.find(co);
  if (it != waits_.end() && it->second.serial == serial) waits_.erase(it);
}

void State::ResumeWaiting(lua_State* co, std::uint64_t serial) {
  auto it = waits_.find(co);
  if (it == waits_.end() || it->second.serial != serial) return;  // stopped
  // Erased before resuming, because the coroutine may wait again while it runs. ScheduleWait would
  // otherwise find this entry and stop the very routine that is executing.
  waits_.erase(it);
  // Resumed meanwhile by the script itself, or finished: not ours to resume.
  if (lua_status(co) != LUA_YIELD) return;
  DrainReleased();
  int status = lua_resume(co, 0);
  if (status == 0 || status == LUA_YIELD) {
    // Discards what the coroutine yielded or returned, as nobody receives it.
    lua_settop(co, 0);
    return;
  }
  // A failed coroutine keeps its stack, so the handler and the traceback can still inspect the
  // frames that failed.
  if (onGuardedError) detail::NoThrow([&] { onGuardedError(co); });
  const char* msg = lua_tostring(co, -1);
  luaL_traceback(L_, co, msg ? msg : "(error object is not a string)", 0);
  ReportError(L_);
}

}  // namespace lua
