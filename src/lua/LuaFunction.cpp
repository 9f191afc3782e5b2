/*
 * Keeps a Lua function alive through a registry reference and runs protected calls to it. Begin
 * pushes the traceback handler and the function, the caller pushes the arguments, Finish runs
 * them, and the caller reads the results and restores the saved stack top. The shared Link tells
 * whether the state still exists and which thread owns it. Calls run only on that thread, whereas
 * a release from another one is queued in the Link.
 */
#include "lua/LuaFunction.h"

#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "lua/LuaState.h"

namespace lua {

LuaFunction::LuaFunction(std::shared_ptr<detail::Link> link, int ref, const void* identity)
    : link_(std::move(link)), ref_(ref), identity_(identity) {}

LuaFunction::~LuaFunction() { Release(); }

bool LuaFunction::IsAlive() const { return ref_ != LUA_NOREF && link_->state; }

State* LuaFunction::state() const { return link_->state; }

void LuaFunction::Push(lua_State* L) const {
  if (IsAlive())
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  else
    lua_pushnil(L);
}

void LuaFunction::Release() {
  // The atomic exchange hands the real reference to one caller only, so Release followed by the
  // destructor frees it once.
  int ref = ref_.exchange(LUA_NOREF);
  if (ref == LUA_NOREF) return;
  if (std::this_thread::get_id() == link_->owner) {
    if (State* s = link_->state) {
      luaL_unref(s->L(), LUA_REGISTRYINDEX, ref);
      s->ForgetFunction(identity_);
    }
    return;
  }
  // Another thread (a callback dropped by a worker): the main thread
  // releases it at its next call into the state.
  std::lock_guard lock(link_->mutex);
  // Without a state there is no registry left to release from, so nothing is queued.
  if (!link_->state) return;
  link_->released.emplace_back(ref, identity_);
  link_->hasReleased.store(true, std::memory_order_release);
}

LuaFunction::Frame LuaFunction::Begin(int nargs) const {
  Frame f;
  State* s = link_->state;
  int ref = ref_;
  if (!s || ref == LUA_NOREF) return f;
  if (std::this_thread::get_id() != link_->owner) {
    engine::Log::Error("a Lua function was called off the main thread; the call is dropped");
    return f;
  }
  s->DrainReleased();
  f.state = s;
  f.L = s->ActiveThread();
  f.top = lua_gettop(f.L);
  // Room for the arguments, the handler and the function, with two slots to spare.
  if (!lua_checkstack(f.L, nargs + 4)) {
    engine::Log::Error("a Lua function was called with more arguments than the stack holds");
    f.state = nullptr;
    return f;
  }
  s->PushTraceback(f.L);
  lua_rawgeti(f.L, LUA_REGISTRYINDEX, ref);
  return f;
}

bool LuaFunction::Finish(const Frame& f, int nargs, int nresults) {
  engine::TraceSpan span("script callback", "script");
  if (lua_pcall(f.L, nargs, nresults, f.top + 1) == 0) return true;
  f.state->ReportError(f.L);
  return false;
}

void LuaFunction::Abandon(const Frame& f, const char* what) {
  lua_settop(f.L, f.top);
  engine::Log::Error(std::string("a Lua function call was dropped: ") + what);
}

std::vector<engine::Variant> LuaFunction::Call(std::span<const engine::Variant> args) {
  Frame f = Begin(static_cast<int>(args.size()));
  if (!f.state) return {};
  for (auto& a : args) f.state->Push(f.L, a);
  std::vector<engine::Variant> out;
  // The handler stays at f.top + 1, so results begin one above it: with top = 3 and two results
  // they are at 5 and 6.
  if (Finish(f, static_cast<int>(args.size()), LUA_MULTRET))
    for (int i = f.top + 2, n = lua_gettop(f.L); i <= n; ++i) out.push_back(f.state->ToVariant(f.L, i));
  lua_settop(f.L, f.top);
  return out;
}

std::vector<engine::Variant> LuaFunction::CallRaising(std::span<const engine::Variant> args) {
  Frame f = Begin(static_cast<int>(args.size()));
  if (!f.state) return {};
  // This also moves the function down to f.top + 1, which is where the results begin here.
  lua_remove(f.L, f.top + 1);  // no traceback handler: the caller gets the bare message
  for (auto& a : args) f.state->Push(f.L, a);
  if (lua_pcall(f.L, static_cast<int>(args.size()), LUA_MULTRET, 0) != 0) {
    std::string message = State::PopErrorText(f.L);
    // The stack is restored before the throw, as nothing after it would run; the message is
    // already a copy.
    lua_settop(f.L, f.top);
    throw engine::ScriptError(message);
  }
  std::vector<engine::Variant> out;
  for (int i = f.top + 1, n = lua_gettop(f.L); i <= n; ++i) out.push_back(f.state->ToVariant(f.L, i));
  lua_settop(f.L, f.top);
  return out;
}

}  // namespace lua
