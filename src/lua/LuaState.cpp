/*
 * Creates a Lua state, loads the libraries and base scripts into it, and carries chunks, files and
 * function calls from C++ into Lua. The constructor's order matters, since later steps use
 * registry entries made by earlier ones. Chunks and files end in Run; calls by path try a raw walk
 * along a kept path, fall back to CallLookingUp, and end in FinishCall. Run and FinishCall put the
 * stack back to the height noted by their caller, on success and on failure. OnError::Log runs
 * with a traceback handler, while OnError::Raise passes handler 0 and gets an engine::ScriptError.
 */
#include "lua/LuaState.h"

#include <cstring>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "lua/BaseScript.h"
#include "lua/LuaFunction.h"
#include "lua/LuaInternal.h"

#if __has_include("lua/pb/LuaPb.h")
#include "lua/pb/LuaPb.h"
#define HOLMFAST_LUA_PB 1
#endif

// The native libraries, linked statically (their Debian headers need the
// Lua 5.1 include folder, so the one declaration each is repeated here).
extern "C" {
int luaopen_lpeg(lua_State* L);
int luaopen_socket_core(lua_State* L);
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
}

namespace lua {
namespace detail {
namespace {
// Only the address is used, as a light userdata key; the value is never read.
char kStateKey;  // the registry key of the State that owns a lua_State
}  // namespace

// Runs as lua_pcall's message handler, before the stack unwinds, so the failing frames can still
// be inspected by onGuardedError and luaL_traceback. A non-string error goes through its
// __tostring; without one, or when that gives no string, a text naming the type stands in.
int Binding::Traceback(lua_State* L) {
  if (State* state = State::From(L); state && state->onGuardedError) NoThrow([&] { state->onGuardedError(L); });
  const char* msg = lua_tostring(L, 1);
  if (!msg) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_isstring(L, -1))
      msg = lua_tostring(L, -1);
    else
      msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  }
  // Level 1 leaves this handler itself out of the traceback.
  luaL_traceback(L, L, msg, 1);
  return 1;
}

// The arguments stay at 1 to n with tostring at n + 1, and the pieces pile up above. Three
// arguments make three texts and two tabs, so 2 * 3 - 1 = 5 values are joined. With no arguments,
// lua_concat of 0 values pushes an empty string, and an empty line is logged.
int Binding::Print(lua_State* L) {
  int n = lua_gettop(L);
  lua_getglobal(L, "tostring");
  for (int i = 1; i <= n; ++i) {
    if (i > 1) lua_pushliteral(L, "\t");
    lua_pushvalue(L, n + 1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    if (!lua_isstring(L, -1)) return luaL_error(L, "'tostring' must return a string to 'print'");
  }
  lua_concat(L, n > 0 ? 2 * n - 1 : 0);
  size_t len = 0;
  const char* text = lua_tolstring(L, -1, &len);
  NoThrow([&] { engine::Log::Info(std::string_view(text, len)); });
  return 0;
}

// The argument check may raise a Lua error, so it comes before any C++ object exists in this
// frame.
int Binding::LogError(lua_State* L) {
  size_t len = 0;
  const char* text = luaL_checklstring(L, 1, &len);
  NoThrow([&] { engine::Log::Error(std::string_view(text, len)); });
  return 0;
}

int Binding::OpenStandard(lua_State* L) {
  luaL_openlibs(L);
  return 0;
}

// Lua ends the process once a panic function returns, so this log entry is the last thing the host
// gets to do about the error.
int Binding::Panic(lua_State* L) {
  const char* msg = lua_tostring(L, -1);
  engine::Log::Exception(std::string("unprotected Lua error: ") + (msg ? msg : "?"));
  return 0;
}

// Run through lua_cpcall because reading fields may run metamethods that
// raise errors.
namespace {

// Pushes the function at a dotted path under the globals; false (with
// something else pushed) when there is none.
bool PushFunctionAt(lua_State* L, const char* p, size_t length) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  const char* end = p + length;
  for (;;) {
    const char* dot = static_cast<const char*>(std::memchr(p, '.', static_cast<size_t>(end - p)));
    const char* stop = dot ? dot : end;
    // Indexing any other type could raise an error, so a path that runs into a number or nil
    // counts as not found.
    if (!lua_istable(L, -1) && !lua_isuserdata(L, -1)) return false;
    lua_pushlstring(L, p, static_cast<size_t>(stop - p));
    // Honours __index, so script code may run here. Removing the holder afterwards leaves one
    // value on the stack: for "game.Main" the globals give way to game, and game to Main.
    lua_gettable(L, -2);
    lua_remove(L, -2);
    if (!dot) break;
    p = dot + 1;
  }
  return lua_isfunction(L, -1);
}

}  // namespace

// lua_cpcall discards return values, so the function gets out as a registry reference in the
// Query. The reference stays as the caller set it when nothing is found.
int Binding::Lookup(lua_State* L) {
  auto* q = static_cast<Query*>(lua_touserdata(L, 1));
  if (PushFunctionAt(L, q->path, q->length)) q->ref = luaL_ref(L, LUA_REGISTRYINDEX);
  return 0;
}

// A missing function is reported through call->found and not as an error, so that the caller can
// tell it from a call that failed or returned nothing.
int Binding::CallPath(lua_State* L) {
  auto* call = static_cast<PathCall*>(lua_touserdata(L, 1));
  if (!PushFunctionAt(L, call->path, call->length)) {
    call->found = false;
    return 0;
  }
  // The function takes the slot of the light userdata, right below its arguments. With two
  // arguments the stack is function, a, b: a height of 3, hence 3 - 1 = 2 arguments.
  lua_replace(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

}  // namespace detail

using detail::Binding;
using detail::SetFunction;

// ---- life ----

State::State() : link_(std::make_shared<detail::Link>()) {
  L_ = luaL_newstate();
  if (!L_) throw std::runtime_error("cannot create a Lua state");
  link_->state = this;
  link_->owner = std::this_thread::get_id();
  lua_atpanic(L_, &Binding::Panic);
  // Stored before any library or script runs, so that From can find this object from then on.
  lua_pushlightuserdata(L_, &detail::kStateKey);
  lua_pushlightuserdata(L_, this);
  lua_rawset(L_, LUA_REGISTRYINDEX);

  OpenLibraries();
  InstallLoader();

  // Must come before the base script runs, because RunBaseScript pushes tracebackRef_.
  lua_pushcfunction(L_, &Binding::Traceback);
  tracebackRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
  lua_pushcfunction(L_, &Binding::CallPath);
  callPathRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
  // print goes to the engine log.
  lua_pushcfunction(L_, &Binding::Print);
  lua_setglobal(L_, "print");

  InstallValueTypes();
  InstallClassBinding();
  PushHostTable(true);
  RunBaseScript(base_script::kCoroutines, "=coroutines");
  lua_settop(L_, 0);
}

// Waits are stopped while the Lua state is still open. The link is then cleared under its mutex,
// since function references may outlive this object and be dropped on other threads. The queued
// references need no luaL_unref, as the whole registry goes with lua_close. Closing comes last and
// may run finalizers, which still find the members in place.
State::~State() {
  StopAllWaits();
  {
    std::lock_guard lock(link_->mutex);
    link_->state = nullptr;
    link_->released.clear();
  }
  functions_.clear();
  lua_close(L_);
}

// Coroutines share the registry with their main state, so this works for either. The result is
// nullptr when no State was stored there.
State* State::From(lua_State* L) {
  lua_pushlightuserdata(L, &detail::kStateKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* s = static_cast<State*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return s;
}

// ---- libraries and base scripts ----

void State::OpenLibraries() {
  // Opening the libraries can raise errors, which outside a protected call would reach Panic. A
  // failure here stops construction, whereas one in OpenLibrary is logged and the rest goes on.
  if (lua_cpcall(L_, &Binding::OpenStandard, nullptr) != 0) {
    ReportError(L_);
    throw std::runtime_error("cannot open the Lua standard libraries");
  }
#ifdef HOLMFAST_LUA_PB
  OpenLibrary("pb", &luaopen_pb);
#else
  engine::Log::Warning("the Lua library pb is not part of this build");
#endif
  OpenLibrary("lpeg", &luaopen_lpeg);
  OpenLibrary("bit", &luaopen_bit);
  OpenLibrary("socket.core", &luaopen_socket_core);
  OpenLibrary("cjson", &luaopen_cjson);
  OpenLibrary("cjson.safe", &luaopen_cjson_safe);
  lua_settop(L_, 0);
}

void State::OpenLibrary(const char* name, lua_CFunction open) {
  int top = lua_gettop(L_);
  lua_pushcfunction(L_, open);
  lua_pushstring(L_, name);
  if (lua_pcall(L_, 1, 1, 0) != 0) {
    engine::Log::Error(std::string("cannot open the Lua library ") + name + ": " + lua_tostring(L_, -1));
    lua_settop(L_, top);
    return;
  }
  // Under its own name in the loaded modules, so that require finds it.
  if (!lua_isnil(L_, -1)) {
    // The name is a single key even with a dot in it: "socket.core" is one field of _LOADED, not a
    // path. An opener that returned nil leaves the table untouched.
    lua_getfield(L_, LUA_REGISTRYINDEX, "_LOADED");
    lua_pushvalue(L_, -2);
    lua_setfield(L_, -2, name);
  }
  lua_settop(L_, top);
}

void State::PushHostTable(bool withWaits) {
  lua_newtable(L_);
  if (withWaits) {
    SetFunction(L_, -1, "wait", &Binding::Wait, this);
    SetFunction(L_, -1, "stop", &Binding::Stop, this);
  }
  SetFunction(L_, -1, "log_error", &Binding::LogError);
}

void State::RunBaseScript(const char* source, const char* name) {
  // The host table is on top of the stack.
  int handler = PushTraceback(L_);
  lua_insert(L_, -2);
  if (luaL_loadbuffer(L_, source, std::strlen(source), name) != 0) {
    ReportError(L_);
  } else {
    // lua_pcall wants the function below its arguments, so the chunk moves under the host table,
    // which it receives as its one argument.
    lua_insert(L_, -2);
    if (lua_pcall(L_, 1, 0, handler) != 0) ReportError(L_);
  }
  lua_settop(L_, handler - 1);
}

void State::Start() {
  if (started_) return;
  // Set before the script runs, so a failed run is not tried again.
  started_ = true;
  PushHostTable(false);
  RunBaseScript(base_script::kEvents, "=events");
}

// ---- running ----

bool State::Run(int top, int handler, int loadStatus, std::vector<engine::Variant>* results) {
  // A failed load leaves its message on top just as a failed lua_pcall does, so one branch serves
  // both. A syntax error gets no traceback, since the handler runs only inside lua_pcall.
  if (loadStatus != 0 || lua_pcall(L_, 0, LUA_MULTRET, handler) != 0) {
    if (handler == 0) {
      std::string message = PopErrorText(L_);
      lua_settop(L_, top);
      throw engine::ScriptError(message);
    }
    ReportError(L_);
    lua_settop(L_, top);
    return false;
  }
  // Results begin right above the handler, or above top without one: with top 0 and handler 1 they
  // start at index 2.
  if (results)
    for (int i = (handler ? handler : top) + 1, n = lua_gettop(L_); i <= n; ++i) results->push_back(ToVariant(L_, i));
  lua_settop(L_, top);
  return true;
}

bool State::DoString(std::string_view chunk, std::string_view chunkName, std::vector<engine::Variant>* results,
                     OnError onError) {
  DrainReleased();
  std::string name(chunkName);
  // Without a leading '@' or '=' Lua would show the name as a quoted piece of source. "chunk"
  // becomes "@chunk", while "=events" stays as it is.
  if (name.empty() || (name[0] != '@' && name[0] != '=')) name = "@" + name;
  const int top = lua_gettop(L_);
  const int handler = onError == OnError::Log ? PushTraceback(L_) : 0;
  return Run(top, handler, luaL_loadbuffer(L_, chunk.data(), chunk.size(), name.c_str()), results);
}

bool State::DoFile(std::string_view name, std::vector<engine::Variant>* results) {
  // Recorded before loading, so a file that is missing or fails is listed too.
  filesRun_.emplace(name);
  DrainReleased();
  const int top = lua_gettop(L_);
  const int handler = PushTraceback(L_);
  return Run(top, handler, LoadChunk(L_, name), results);
}

// ---- errors ----

int State::PushTraceback(lua_State* L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, tracebackRef_);
  return lua_gettop(L);
}

// Copies the text before popping, because Lua may free the string once it leaves the stack.
std::string State::PopErrorText(lua_State* L) {
  size_t len = 0;
  const char* msg = lua_tolstring(L, -1, &len);
  std::string text = msg ? std::string(msg, len) : std::string("(error object is not a string)");
  lua_pop(L, 1);
  return text;
}

void State::ReportError(lua_State* L, std::string_view context) {
  std::string text(context);
  if (!text.empty()) text += ": ";
  engine::Log::Error(text + PopErrorText(L));
}

// lua_error does not return and may skip destructors, so no local C++ object may live here. The
// message is copied into a Lua string before error_ is cleared, and the flag is reset so that the
// next host error gets its position again.
int State::RaiseError(lua_State* L, int level) {
  // A script's own error already says where it was raised.
  if (errorFromScript_)
    lua_pushliteral(L, "");
  else
    luaL_where(L, level);
  errorFromScript_ = false;
  lua_pushlstring(L, error_.data(), error_.size());
  error_.clear();
  lua_concat(L, 2);
  return lua_error(L);
}

// ---- functions ----

void State::LogMissing(std::string_view path) { engine::Log::Error("Lua function " + std::string(path) + " not exists"); }

std::shared_ptr<LuaFunction> State::GetFunction(std::string_view path, bool logMissing) {
  Binding::Query q{path.data(), path.size(), LUA_NOREF};
  // An error raised by an __index during the lookup is dropped, and the function then counts as
  // missing.
  if (lua_cpcall(L_, &Binding::Lookup, &q) != 0) lua_pop(L_, 1);
  if (q.ref == LUA_NOREF) {
    if (logMissing) LogMissing(path);
    return nullptr;
  }
  lua_rawgeti(L_, LUA_REGISTRYINDEX, q.ref);
  // The reference only carried the function out of Lookup. It is freed while the stack still holds
  // the function, and FunctionAt reuses or makes its own.
  luaL_unref(L_, LUA_REGISTRYINDEX, q.ref);
  auto f = FunctionAt(L_, -1);
  lua_pop(L_, 1);
  return f;
}

inline std::vector<engine::Variant> State::FinishCall(lua_State* L, int status, int top, int below, int handler) {
  std::vector<engine::Variant> results;
  if (status != 0) {
    if (handler == 0) {
      std::string message = PopErrorText(L);
      lua_settop(L, top);
      throw engine::ScriptError(message);
    }
    ReportError(L);
  } else {
    for (int i = below + 1, n = lua_gettop(L); i <= n; ++i) results.push_back(ToVariant(L, i));
  }
  lua_settop(L, top);
  return results;
}

std::vector<engine::Variant> State::CallFunction(std::string_view path, std::span<const engine::Variant> args,
                                                 OnError onError) {
  return CallFunction({}, path, args, onError);
}

std::vector<engine::Variant> State::CallFunction(std::string_view module, std::string_view func,
                                                 std::span<const engine::Variant> args, OnError onError) {
  engine::TraceSpan span("script", "script", func);
  DrainReleased();
  lua_State* L = ActiveThread();
  const detail::PathParts path{module, func};
  const int nargs = static_cast<int>(args.size());
  // The handler and a kept path's values, or the full lookup's two.
  if (!lua_checkstack(L, nargs + 1 + detail::PathTable::kMaxSegments)) {
    engine::Log::Error("Lua function " + path.Joined() + " was called with more arguments than the stack holds");
    return {};
  }
  const int handler = onError == OnError::Log ? PushTraceback(L) : 0;
  const int top = handler ? handler - 1 : lua_gettop(L);
  const detail::PathTable::Segments* kept = paths_.Find(L, path);
  const int found = kept ? PushKeptFunction(L, *kept) : -1;
  const int below = handler ? handler : top;
  if (found < 0) {
    // Drops whatever the raw walk left but keeps the handler, so that CallLookingUp starts with
    // the stack at `below`.
    lua_settop(L, below);
    return CallLookingUp(L, path.Joined(), args, top, handler);
  }
  if (found == 0) {
    lua_settop(L, top);
    LogMissing(path.Joined());
    return {};
  }
  // The holders along the path stay below the function; the results follow it.
  for (const auto& a : args) Push(L, a);
  // For "game.Main" with top 0 and the handler at 1, game sits at 2 and Main at 3. The results
  // replace Main, so they start above 1 + 2 - 1 = 2.
  return FinishCall(L, lua_pcall(L, nargs, LUA_MULTRET, handler), top, below + kept->count - 1, handler);
}

std::vector<engine::Variant> State::CallLookingUp(lua_State* L, const std::string& path,
                                                  std::span<const engine::Variant> args, int top, int handler) {
  detail::Binding::PathCall call{path.data(), path.size(), true};
  const int below = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, callPathRef_);
  lua_pushlightuserdata(L, &call);
  for (const auto& a : args) Push(L, a);
  // The extra argument is the PathCall pointer. It points into this frame, which stays alive until
  // lua_pcall returns.
  const int status = lua_pcall(L, static_cast<int>(args.size()) + 1, LUA_MULTRET, handler);
  if (status == 0 && !call.found) {
    lua_settop(L, top);
    LogMissing(path);
    return {};
  }
  return FinishCall(L, status, top, below, handler);
}

int State::PushKeptFunction(lua_State* L, const detail::PathTable::Segments& path) {
  // Each holder stays on the stack below what it holds: the caller's settop drops them.
  for (int i = 0;;) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, path.refs[i]);
    lua_rawget(L, i == 0 ? LUA_GLOBALSINDEX : -2);
    const int type = lua_type(L, -1);
    // For "game.Main" the first round must yield a table and the second ends here. A last value
    // that is neither nil nor a function gives 0; a nil goes on to -1, since an __index may still
    // supply it.
    if (++i == path.count && type != LUA_TNIL) return type == LUA_TFUNCTION ? 1 : 0;
    if (type != LUA_TTABLE) return -1;
  }
}

std::shared_ptr<LuaFunction> State::FunctionAt(lua_State* L, int index) {
  if (!lua_isfunction(L, index)) return nullptr;
  // The address can serve as the key because a live reference keeps the function from being
  // collected, so no other function can take its address meanwhile. An expired entry is
  // overwritten below.
  const void* identity = lua_topointer(L, index);
  auto it = functions_.find(identity);
  if (it != functions_.end())
    if (auto existing = it->second.lock(); existing && existing->IsAlive()) return existing;
  lua_pushvalue(L, index);
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  auto f = std::make_shared<LuaFunction>(link_, ref, identity);
  functions_[identity] = f;
  return f;
}

void State::ForgetFunction(const void* identity) {
  auto it = functions_.find(identity);
  if (it == functions_.end()) return;
  auto f = it->second.lock();
  // A new LuaFunction may have been made for the same function before the old reference was
  // drained; its entry must stay.
  if (!f || !f->IsAlive()) functions_.erase(it);
}

void State::DrainReleasedSlow() {
  std::vector<std::pair<int, const void*>> released;
  {
    // The lock covers just the swap and the flag, which change together, so other threads are not
    // held up by the registry work below.
    std::lock_guard lock(link_->mutex);
    released.swap(link_->released);
    link_->hasReleased.store(false, std::memory_order_release);
  }
  for (auto& [ref, identity] : released) {
    luaL_unref(L_, LUA_REGISTRYINDEX, ref);
    ForgetFunction(identity);
  }
}

// ---- memory ----

void State::Collect() {
  // Released references go first, because a function still in the registry would survive this
  // collection.
  DrainReleased();
  lua_gc(L_, LUA_GCCOLLECT, 0);
}

void State::Step() { lua_gc(L_, LUA_GCSTEP, 0); }

}  // namespace lua
