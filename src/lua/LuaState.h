#pragma once
// One Lua state with the host bound into it: the standard and native
// libraries, every class of the class registry, the runtime's base script
// (per-frame event tables, coroutine waits) and a pluggable script loader.
//
// Every entry from C++ into Lua is a protected call; an error raised by a
// script is logged with its traceback (engine::Log::Error) and the call
// reports failure. Host functions called by scripts turn C++ exceptions into
// Lua errors once their C++ objects are gone, so no error ever jumps across
// a C++ frame with destructors.
//
// Main thread only, except that function references may be dropped on any
// thread (their release is then done by the main thread later).
#include <lua.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/reflect/ClassRegistry.h"
#include "engine/reflect/Object.h"
#include "engine/reflect/Variant.h"
#include "lua/LuaPaths.h"

namespace engine {
class Component;
}

namespace lua {

class LuaFunction;
class State;

// The bytes of a script file, or nothing when there is no such file. `name`
// is as the script gave it: "game.lua", "ui/login/panel" (a module required
// as "ui.login.panel"); whether ".lua" is appended is the loader's rule.
using ScriptLoader = std::function<std::optional<std::string>(std::string_view name)>;

namespace detail {
// What outlives the state for the references that point into it.
struct Link {
  State* state = nullptr;  // nullptr once the state is closed
  std::thread::id owner;   // the thread that may touch the state
  std::mutex mutex;
  // Registry references dropped on other threads, with their functions' identity.
  std::vector<std::pair<int, const void*>> released;
  std::atomic<bool> hasReleased{false};
};
struct Entry;
struct ClassSlot;
struct Binding;
}  // namespace detail

class State {
 public:
  // Opens the libraries, binds the classes of engine::ClassRegistry::Instance()
  // and defines the coroutine waits. Throws std::runtime_error when no state
  // can be made.
  State();
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  lua_State* L() const { return L_; }
  // The state that owns `L` (the main state or one of its coroutines).
  static State* From(lua_State* L);

  // ---- script files ----
  // Replaces the loader; without one, files are read from the search paths.
  void SetLoader(ScriptLoader loader) { loader_ = std::move(loader); }
  void AddSearchPath(std::string path);
  const std::vector<std::string>& searchPaths() const { return searchPaths_; }
  // A script's bytes through the loader.
  std::optional<std::string> ReadFile(std::string_view name) const;

  // ---- running scripts ----
  // Runs the runtime's base script that defines "UpdateBeat",
  // "LateUpdateBeat" and "FixedUpdateBeat". Running it again does nothing.
  void Start();
  bool started() const { return started_; }
  // Runs text as a chunk; error messages show `chunkName`. False (and a
  // logged error) on a syntax or run-time error.
  // With OnError::Raise an error is not logged but thrown as
  // engine::ScriptError (the message without a traceback), for a script
  // caller to see.
  enum class OnError { Log, Raise };
  bool DoString(std::string_view chunk, std::string_view chunkName = "chunk",
                std::vector<engine::Variant>* results = nullptr, OnError onError = OnError::Log);
  // Runs a script file read by the loader.
  bool DoFile(std::string_view name, std::vector<engine::Variant>* results = nullptr);
  // The script files DoFile ran, by the names it was given ("game.lua").
  const std::set<std::string, std::less<>>& filesRun() const { return filesRun_; }

  // ---- functions ----
  // The function at a dotted path ("game.Main"), or nullptr; a missing one
  // is logged as "Lua function game.Main not exists" unless logMissing is false.
  std::shared_ptr<LuaFunction> GetFunction(std::string_view path, bool logMissing = true);
  // Looks the function up and calls it, with no reference made: scripts may
  // replace the function at any time, so every call looks again (through
  // the path's segments kept as Lua strings, LuaPaths.h). The results,
  // empty when it is missing (logged as for GetFunction) or fails (logged,
  // or thrown with Raise).
  std::vector<engine::Variant> CallFunction(std::string_view path, std::span<const engine::Variant> args,
                                            OnError onError = OnError::Log);
  // The same for the path "module.func", or "func" alone when module is empty.
  std::vector<engine::Variant> CallFunction(std::string_view module, std::string_view func,
                                            std::span<const engine::Variant> args, OnError onError = OnError::Log);
  template <class... A>
  bool Call(std::string_view path, A&&... args);
  // The reference for the function at a stack index: the same function gives
  // the same reference object for as long as the host holds it.
  std::shared_ptr<LuaFunction> FunctionAt(lua_State* L, int index);

  // ---- memory ----
  void Collect();  // a full collection
  void Step();     // a small incremental step
  // Releases references dropped on other threads; cheap when there are none.
  void DrainReleased() {
    if (link_->hasReleased.load(std::memory_order_acquire)) DrainReleasedSlow();
  }

  // ---- coroutine waits ----
  // The component whose routines run the scripts' coroutine waits (the
  // script manager). Waits fail with a Lua error while there is none; the
  // waits pending on it end when it is destroyed or replaced.
  void SetCoroutineRunner(engine::Component* runner);
  engine::Component* coroutineRunner() const { return runner_.get(); }

  // ---- values ----
  // Binds the registry's classes described since the state was made.
  void BindClasses();
  void Push(lua_State* L, const engine::Variant& value) {
    // Numbers inline, the host's most frequent arguments; the rest in PushAny.
    if (value.type() == engine::Variant::Type::Number) return lua_pushnumber(L, value.AsNumber());
    if (value.type() == engine::Variant::Type::Integer && !value.isUnsigned()) {
      constexpr std::int64_t kExact = std::int64_t(1) << 53;
      if (const std::int64_t i = value.AsInteger(); i >= -kExact && i <= kExact)
        return lua_pushnumber(L, static_cast<lua_Number>(i));
    }
    PushAny(L, value);
  }
  engine::Variant ToVariant(lua_State* L, int index);
  // Pushes the traceback handler for lua_pcall; returns its stack index.
  int PushTraceback(lua_State* L);
  // After a failed lua_pcall: logs the message on top of the stack (with
  // its traceback when the handler made one) and pops it.
  void ReportError(lua_State* L, std::string_view context = {});

  const std::shared_ptr<detail::Link>& link() const { return link_; }

  // ---- for a script debugger ----
  // Called with the failing thread, its frames still there, when an error
  // reaches one of the host's guards (the handler of every protected call
  // the host makes, and a failed resume of a waiting coroutine).
  std::function<void(lua_State* L)> onGuardedError;
  // The coroutines suspended in one of the host's waits.
  std::vector<lua_State*> WaitingThreads() const;
  // The chunk names of every script file loaded so far ("@ui/login.lua"), once each.
  const std::vector<std::string>& loadedChunks() const { return loadedChunks_; }
  // The registered class of the host object at `index`, or nullptr.
  static const engine::ClassInfo* HostClassOf(lua_State* L, int index);

 private:
  friend struct detail::Binding;
  friend class LuaFunction;

  // Life, libraries, base scripts, running (LuaState.cpp).
  void OpenLibraries();
  void OpenLibrary(const char* name, lua_CFunction open);
  void PushHostTable(bool withWaits);
  void RunBaseScript(const char* source, const char* name);
  // Runs the chunk loaded above the handler, unless loading it failed.
  // Runs the chunk loaded above `top`; `handler` is the traceback's index,
  // or 0 to throw the error instead (OnError::Raise).
  bool Run(int top, int handler, int loadStatus, std::vector<engine::Variant>* results);
  // The error value at the top as text; pops it.
  static std::string PopErrorText(lua_State* L);
  void DrainReleasedSlow();
  // Pushes the function at a kept path with raw reads: 1 when found, 0 when
  // the path names something else, -1 (nothing pushed) when a step needs
  // the full lookup (a missing key an __index may supply, or a value that
  // is not a table).
  int PushKeptFunction(lua_State* L, const detail::PathTable::Segments& path);
  // The call with the lookup done by Binding::CallPath, protected, in the same call.
  std::vector<engine::Variant> CallLookingUp(lua_State* L, const std::string& path,
                                             std::span<const engine::Variant> args, int top, int handler);
  // After a CallFunction's lua_pcall: the results above `below`, or the
  // error logged (handler) or thrown (none); the stack back at `top`.
  std::vector<engine::Variant> FinishCall(lua_State* L, int status, int top, int below, int handler);
  static void LogMissing(std::string_view path);  // "Lua function {path} not exists"
  void ForgetFunction(const void* identity);

  // Script files (LuaScriptFiles.cpp).
  void InstallLoader();
  int SearchModule(lua_State* L);
  int LoadChunk(lua_State* L, std::string_view name);

  // Class tables and metatables (LuaClasses.cpp).
  void InstallClassBinding();
  void BindClass(const engine::ClassInfo& info);
  void PushNamespace(lua_State* L, const std::string& ns);
  detail::Entry& NewEntry(const engine::ClassInfo& info, std::uint8_t kind, std::size_t index);
  detail::ClassSlot& SlotFor(const engine::ClassInfo& info);
  void PushMetatable(lua_State* L, const engine::ClassInfo& info);
  // Pushes the reader and the maker of a value class of up to four floats
  // (ClassSlot), or returns false, pushing nothing, for another class.
  bool PushReaderAndMaker(lua_State* L, const engine::ClassInfo& info);
  // What the FFI paths of kFastAccess call: the plain setter of the Entry
  // with the value made from the floats, and the plain getter with the
  // value's floats written to `out`; 0 when they could not (and the slow
  // path is to run and report why). They never throw.
  static int SetFromFields(void* box, void* entry, float a, float b, float c, float d) noexcept;
  static int GetToFields(void* box, void* entry, float* out) noexcept;
  // Replaces a componentwise value class's host operators in the metatable
  // at `mt` with Lua ones that call the host only for the forms they leave.
  void InstallComponentwise(lua_State* L, const engine::ClassInfo& info, int mt);

  // Values (LuaValues.cpp).
  void InstallValueTypes();
  void PushAny(lua_State* L, const engine::Variant& value);  // any Variant
  void PushObject(lua_State* L, const engine::ObjectHandle& handle);
  void PushBytes(lua_State* L, const engine::ByteArrayPtr& bytes);
  void PushCallable(lua_State* L, const engine::CallablePtr& callable);
  // Value types as tables of their fields with the class's metatable.
  void PushValue(lua_State* L, const engine::ClassInfo& info, const unsigned char* bytes);
  // The value table of `info` at `index` into `bytes` (info.valueSize of
  // them); a missing or non-number field reads as 0.
  static void ReadValue(lua_State* L, int index, const engine::ClassInfo& info, unsigned char* bytes);
  // `bytes` into the fields of the table at `index`.
  void WriteValue(lua_State* L, int index, const engine::ClassInfo& info, const unsigned char* bytes);
  engine::Variant ToVariant(lua_State* L, int index, int depth);

  // For the binding's C functions: each does its C++ work in one of these
  // (which catch every C++ exception), then raises error_ as a Lua error if
  // it failed, once the C++ objects of the work are gone.
  int RaiseError(lua_State* L, int level = 1);
  // Host calls (LuaHostCalls.cpp).
  // In a catch block: the failure as error_ for RaiseError; a script's own
  // error (engine::ScriptError) as it is, anything else after `context`.
  void KeepHostError(const std::string& context);
  int Invoke(lua_State* L, const detail::Entry& entry);
  int CallHost(lua_State* L, const engine::CallablePtr& callable);
  void* SelfOf(lua_State* L, const engine::ClassInfo& info, const std::string& member);
  // obj.name = value: the property's setter, the object at 1 and the value at 3.
  int SetProperty(lua_State* L, const detail::Entry& entry);
  // The error of writing a member the class has no setter for: the key at 2.
  void NoSetter(lua_State* L, const engine::ClassInfo& info, bool readOnly);
  // A value type's self: the table at 1 read into `bytes`, or nullptr (and error_).
  void* ValueSelf(lua_State* L, const engine::ClassInfo& info, const std::string& member, unsigned char* bytes);
  int StaticAccess(lua_State* L, const engine::ClassInfo& info, bool set);
  // Coroutine waits (LuaWaits.cpp).
  int ScheduleWait(lua_State* L, int kind, double amount);
  void StopWait(lua_State* co);
  void StopAllWaits();
  void ResumeWaiting(lua_State* co, std::uint64_t serial);
  void ForgetWait(lua_State* co, std::uint64_t serial, int ref);

  // The thread a host call came from (a coroutine or the main state):
  // callbacks made during the call run on it.
  lua_State* ActiveThread() const { return active_ ? active_ : L_; }

  // The result list of a host call: one list per depth of calls nested in
  // calls, kept with its capacity, so that a call allocates none.
  class ResultList {
   public:
    explicit ResultList(State& state);
    ~ResultList();
    ResultList(const ResultList&) = delete;
    ResultList& operator=(const ResultList&) = delete;
    std::vector<engine::Variant>& list;

   private:
    State& state_;
  };
  std::vector<std::unique_ptr<std::vector<engine::Variant>>> resultLists_;
  std::size_t resultDepth_ = 0;

  std::string error_;  // the pending error of a failed host call
  bool errorFromScript_ = false;  // error_ is a script's own error, passed on as it is

  lua_State* L_ = nullptr;
  lua_State* active_ = nullptr;
  std::shared_ptr<detail::Link> link_;
  ScriptLoader loader_;
  std::vector<std::string> searchPaths_;
  bool started_ = false;
  std::vector<std::string> loadedChunks_;

  std::unordered_map<const engine::ClassInfo*, std::unique_ptr<detail::ClassSlot>> classes_;
  std::vector<std::unique_ptr<detail::Entry>> entries_;
  std::unordered_map<const void*, std::weak_ptr<LuaFunction>> functions_;
  std::set<std::string, std::less<>> filesRun_;
  int tracebackRef_ = LUA_NOREF;
  int callPathRef_ = LUA_NOREF;
  detail::PathTable paths_;
  int objectCacheRef_ = LUA_NOREF;
  int bytesMetaRef_ = LUA_NOREF;
  int callableMetaRef_ = LUA_NOREF;
  int eqRef_ = LUA_NOREF;
  int indexRef_ = LUA_NOREF;      // make(methods, getters) -> __index of host objects and values
  int fastAccessRef_ = LUA_NOREF; // kFastAccess's makers of accessors through the FFI, or none
  int int64FromRef_ = LUA_NOREF;  // (hi, lo) -> int64 cdata
  int int64ToRef_ = LUA_NOREF;    // cdata -> hi, lo, or nothing

  struct Wait {
    std::uint64_t serial = 0;
    engine::RoutineId routine = 0;
  };
  engine::Ref<engine::Component> runner_;
  std::unordered_map<lua_State*, Wait> waits_;
  std::uint64_t nextWaitSerial_ = 1;
};

}  // namespace lua

#include "engine/core/Component.h"
#include "lua/LuaFunction.h"

namespace lua {
template <class... A>
bool State::Call(std::string_view path, A&&... args) {
  auto f = GetFunction(path);
  return f && f->Call(std::forward<A>(args)...);
}
}  // namespace lua
