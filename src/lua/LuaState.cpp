#include "lua/LuaState.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "lua/BaseScript.h"
#include "lua/LuaFunction.h"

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
// Addresses used as unique keys in the Lua registry and our metatables.
char kStateKey;
char kClassKey;
char kBytesKey;

constexpr int kCdata = 10;  // LuaJIT's type tag of FFI values
constexpr int kMaxDepth = 32;
}  // namespace

struct Entry {
  enum Kind : std::uint8_t { Method, Static, Constructor, Getter, Setter };
  State* state = nullptr;
  const engine::ClassInfo* info = nullptr;
  Kind kind = Method;
  std::size_t index = 0;  // into the declaring class's list; stable as it grows
};

struct ClassSlot {
  bool bound = false;
  int metatable = LUA_NOREF;  // of instances
  int table = LUA_NOREF;      // the class table scripts see
};

struct ObjectBox {
  engine::ObjectHandle handle;
};
struct BytesBox {
  engine::ByteArrayPtr bytes;
};
struct CallableBox {
  engine::CallablePtr callable;
};

// Arguments of a host call: a few on the C stack, more on the heap. Only
// the values actually passed are constructed.
class Args {
 public:
  explicit Args(int n) : n_(n) {
    if (n_ > kInline) heap_.reserve(static_cast<std::size_t>(n_));
  }
  ~Args() {
    if (n_ <= kInline)
      for (int i = 0; i < built_; ++i) Inline()[i].~Variant();
  }
  Args(const Args&) = delete;
  Args& operator=(const Args&) = delete;

  void Add(engine::Variant&& v) {
    if (n_ > kInline)
      heap_.push_back(std::move(v));
    else
      new (Inline() + built_) engine::Variant(std::move(v));
    ++built_;
  }
  std::span<const engine::Variant> span() const {
    if (n_ > kInline) return heap_;
    return {std::launder(reinterpret_cast<const engine::Variant*>(storage_)), static_cast<std::size_t>(built_)};
  }
  std::string Describe() const {
    std::string out = "(";
    auto values = span();
    for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + values[i].TypeName();
    return out + ")";
  }

 private:
  static constexpr int kInline = 8;
  engine::Variant* Inline() { return std::launder(reinterpret_cast<engine::Variant*>(storage_)); }
  int n_;
  int built_ = 0;
  alignas(engine::Variant) unsigned char storage_[kInline * sizeof(engine::Variant)];
  std::vector<engine::Variant> heap_;
};

// Sets the thread a host call runs on, for callbacks made during it.
class ActiveScope {
 public:
  ActiveScope(lua_State*& slot, lua_State* L) : slot_(slot), saved_(slot) { slot_ = L; }
  ~ActiveScope() { slot_ = saved_; }

 private:
  lua_State*& slot_;
  lua_State* saved_;
};

void PushVariant(State& state, lua_State* L, const engine::Variant& v) { state.Push(L, v); }
engine::Variant VariantAt(State& state, lua_State* L, int index) { return state.ToVariant(L, index); }

// Runs C++ work inside a C function; false if it threw. The work's objects
// are gone when this returns, so the caller may raise a Lua error.
template <class F>
bool NoThrow(F&& f) {
  try {
    f();
    return true;
  } catch (...) {
    return false;
  }
}

// The C functions that scripts call. Each does its C++ work in a State
// member that never throws and leaves no C++ object alive, then raises the
// error, if any, from here.
struct Binding {
  static State* StateUp(lua_State* L) { return static_cast<State*>(lua_touserdata(L, lua_upvalueindex(1))); }

  static ObjectBox* ToObject(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
    lua_pushlightuserdata(L, &kClassKey);
    lua_rawget(L, -2);
    bool ours = lua_islightuserdata(L, -1);
    lua_pop(L, 2);
    return ours ? static_cast<ObjectBox*>(lua_touserdata(L, index)) : nullptr;
  }
  static BytesBox* ToBytes(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
    lua_pushlightuserdata(L, &kBytesKey);
    lua_rawget(L, -2);
    bool ours = lua_toboolean(L, -1);
    lua_pop(L, 2);
    return ours ? static_cast<BytesBox*>(lua_touserdata(L, index)) : nullptr;
  }

  // Methods, statics, constructors: upvalue 1 is the Entry.
  static int Call(lua_State* L) {
    auto* e = static_cast<Entry*>(lua_touserdata(L, lua_upvalueindex(1)));
    int n = e->state->Invoke(L, *e);
    return n < 0 ? e->state->RaiseError(L) : n;
  }

  // Getters and setters: upvalue 1 is the Entry; called from the Lua
  // accessors, so an error is reported where the script touched the member.
  static int Accessor(lua_State* L) {
    auto* e = static_cast<Entry*>(lua_touserdata(L, lua_upvalueindex(1)));
    int n = e->state->Invoke(L, *e);
    return n < 0 ? e->state->RaiseError(L, 2) : n;
  }

  // Class tables' __index and __newindex: static properties, then the base
  // class's table. Upvalues State, ClassInfo, base table (or nil).
  static int StaticIndex(lua_State* L) {
    auto* s = StateUp(L);
    auto* info = static_cast<const engine::ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
    int n = s->StaticAccess(L, *info, false);
    if (n < 0) return s->RaiseError(L);
    if (n > 0) return n;
    if (lua_isnil(L, lua_upvalueindex(3))) return 0;
    lua_pushvalue(L, 2);
    lua_gettable(L, lua_upvalueindex(3));
    return 1;
  }
  static int StaticNewIndex(lua_State* L) {
    auto* s = StateUp(L);
    auto* info = static_cast<const engine::ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
    int n = s->StaticAccess(L, *info, true);
    if (n < 0) return s->RaiseError(L);
    if (n == 0) lua_rawset(L, 1);  // a script's own addition to the class table
    return 0;
  }

  static int Eq(lua_State* L) {
    ObjectBox* a = ToObject(L, 1);
    ObjectBox* b = ToObject(L, 2);
    lua_pushboolean(L, a && b && a->handle.identity == b->handle.identity);
    return 1;
  }
  static int ToString(lua_State* L) {
    ObjectBox* box = ToObject(L, 1);
    if (!box) return 0;
    const char* name = box->handle.type ? box->handle.type->fullName.c_str() : "host object";
    if (box->handle.destroyed())
      lua_pushfstring(L, "%s (destroyed)", name);
    else
      lua_pushfstring(L, "%s: %p", name, box->handle.identity);
    return 1;
  }
  static int ObjectGc(lua_State* L) {
    if (auto* box = static_cast<ObjectBox*>(lua_touserdata(L, 1))) box->~ObjectBox();
    return 0;
  }

  // Byte arrays: arr[i] (from 0), arr.Length, #arr, arr:ToString() (the
  // bytes as a Lua string).
  static int BytesIndex(lua_State* L) {
    BytesBox* box = ToBytes(L, 1);
    const auto& bytes = *box->bytes;
    if (lua_type(L, 2) == LUA_TNUMBER) {
      lua_Number i = lua_tonumber(L, 2);
      if (i < 0 || i >= static_cast<lua_Number>(bytes.size()) || i != static_cast<lua_Number>(static_cast<size_t>(i)))
        return luaL_error(L, "byte array index %f out of range (length %d)", i, static_cast<int>(bytes.size()));
      lua_pushinteger(L, bytes[static_cast<size_t>(i)]);
      return 1;
    }
    const char* key = lua_tostring(L, 2);
    if (key && std::strcmp(key, "Length") == 0) {
      lua_pushinteger(L, static_cast<lua_Integer>(bytes.size()));
      return 1;
    }
    if (key && std::strcmp(key, "ToString") == 0) {
      lua_pushcfunction(L, &BytesToLuaString);
      return 1;
    }
    return 0;
  }
  static int BytesNewIndex(lua_State* L) {
    BytesBox* box = ToBytes(L, 1);
    auto& bytes = *box->bytes;
    lua_Number i = luaL_checknumber(L, 2);
    lua_Number v = luaL_checknumber(L, 3);
    if (i < 0 || i >= static_cast<lua_Number>(bytes.size()) || i != static_cast<lua_Number>(static_cast<size_t>(i)))
      return luaL_error(L, "byte array index %f out of range (length %d)", i, static_cast<int>(bytes.size()));
    bytes[static_cast<size_t>(i)] = static_cast<std::uint8_t>(static_cast<long long>(v) & 0xff);
    return 0;
  }
  static int BytesLen(lua_State* L) {
    lua_pushinteger(L, static_cast<lua_Integer>(ToBytes(L, 1)->bytes->size()));
    return 1;
  }
  static int BytesToLuaString(lua_State* L) {
    BytesBox* box = ToBytes(L, 1);
    if (!box) return luaL_error(L, "ToString: call it with ':' on a byte array");
    lua_pushlstring(L, reinterpret_cast<const char*>(box->bytes->data()), box->bytes->size());
    return 1;
  }
  static int BytesToString(lua_State* L) {
    lua_pushfstring(L, "byte[%d]", static_cast<int>(ToBytes(L, 1)->bytes->size()));
    return 1;
  }
  static int BytesEq(lua_State* L) {
    BytesBox* a = ToBytes(L, 1);
    BytesBox* b = ToBytes(L, 2);
    lua_pushboolean(L, a && b && a->bytes == b->bytes);
    return 1;
  }
  static int BytesGc(lua_State* L) {
    if (auto* box = static_cast<BytesBox*>(lua_touserdata(L, 1))) box->~BytesBox();
    return 0;
  }
  // Engine.ByteArray.New(length) and Engine.ByteArray.FromString(s).
  static int BytesNew(lua_State* L) {
    lua_Number n = luaL_checknumber(L, 1);
    if (n < 0 || n > 1e9) return luaL_error(L, "Engine.ByteArray.New: bad length %f", n);
    if (!NoThrow([&] { StateUp(L)->PushBytes(L, std::make_shared<engine::ByteArray>(static_cast<size_t>(n))); }))
      return luaL_error(L, "Engine.ByteArray.New: out of memory");
    return 1;
  }
  static int BytesFromString(lua_State* L) {
    size_t len = 0;
    const char* s = luaL_checklstring(L, 1, &len);
    if (!NoThrow([&] { StateUp(L)->PushBytes(L, std::make_shared<engine::ByteArray>(s, s + len)); }))
      return luaL_error(L, "Engine.ByteArray.FromString: out of memory");
    return 1;
  }

  // A host function as a Lua function: upvalues CallableBox, State.
  static int HostCall(lua_State* L) {
    auto* box = static_cast<CallableBox*>(lua_touserdata(L, lua_upvalueindex(1)));
    auto* s = static_cast<State*>(lua_touserdata(L, lua_upvalueindex(2)));
    int n = s->CallHost(L, box->callable);
    return n < 0 ? s->RaiseError(L) : n;
  }
  static int CallableGc(lua_State* L) {
    if (auto* box = static_cast<CallableBox*>(lua_touserdata(L, 1))) box->~CallableBox();
    return 0;
  }

  // The message handler of every protected call: the message with the traceback.
  static int Traceback(lua_State* L) {
    const char* msg = lua_tostring(L, 1);
    if (!msg) {
      if (luaL_callmeta(L, 1, "__tostring") && lua_isstring(L, -1))
        msg = lua_tostring(L, -1);
      else
        msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    luaL_traceback(L, L, msg, 1);
    return 1;
  }

  static int Print(lua_State* L) {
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

  static int LogError(lua_State* L) {
    size_t len = 0;
    const char* text = luaL_checklstring(L, 1, &len);
    NoThrow([&] { engine::Log::Error(std::string_view(text, len)); });
    return 0;
  }

  // host.wait(co, kind, amount), host.stop(co): upvalue State.
  static int Wait(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTHREAD);
    int kind = static_cast<int>(luaL_checkinteger(L, 2));
    double amount = luaL_optnumber(L, 3, 0);
    State* s = StateUp(L);
    return s->ScheduleWait(L, kind, amount) < 0 ? s->RaiseError(L) : 0;
  }
  static int Stop(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTHREAD);
    StateUp(L)->StopWait(lua_tothread(L, 1));
    return 0;
  }

  // package.loaders entry: modules through the script loader.
  static int Searcher(lua_State* L) {
    State* s = StateUp(L);
    int n = s->SearchModule(L);
    return n < 0 ? s->RaiseError(L) : n;
  }
  static int DoFile(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    lua_settop(L, 1);
    if (StateUp(L)->LoadChunk(L, name) != 0) return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
  }
  static int LoadFile(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    lua_settop(L, 1);
    if (StateUp(L)->LoadChunk(L, name) == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
  }

  // Finds a dotted path under the globals; run through lua_cpcall because
  // reading fields may run metamethods that raise errors.
  struct Query {
    const char* path;
    size_t length;
    int ref;
  };
  static int Lookup(lua_State* L) {
    auto* q = static_cast<Query*>(lua_touserdata(L, 1));
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    const char* p = q->path;
    const char* end = p + q->length;
    for (;;) {
      const char* dot = static_cast<const char*>(std::memchr(p, '.', static_cast<size_t>(end - p)));
      const char* stop = dot ? dot : end;
      if (!lua_istable(L, -1) && !lua_isuserdata(L, -1)) return 0;
      lua_pushlstring(L, p, static_cast<size_t>(stop - p));
      lua_gettable(L, -2);
      lua_remove(L, -2);
      if (!dot) break;
      p = dot + 1;
    }
    if (lua_isfunction(L, -1)) q->ref = luaL_ref(L, LUA_REGISTRYINDEX);
    return 0;
  }

  static int OpenStandard(lua_State* L) {
    luaL_openlibs(L);
    return 0;
  }

  static int Panic(lua_State* L) {
    const char* msg = lua_tostring(L, -1);
    engine::Log::Exception(std::string("unprotected Lua error: ") + (msg ? msg : "?"));
    return 0;
  }

  // A coroutine wait, run by the runner component's routines.
  static engine::Routine WaitRoutine(std::shared_ptr<Link> link, lua_State* co, int ref, std::uint64_t serial,
                                     int kind, double amount) {
    // However the routine ends (resumed, stopped, its component destroyed),
    // the coroutine's registry reference goes with it.
    struct Guard {
      std::shared_ptr<Link> link;
      lua_State* co;
      int ref;
      std::uint64_t serial;
      ~Guard() {
        if (link->state) link->state->ForgetWait(co, serial, ref);
      }
    } guard{link, co, ref, serial};
    switch (kind) {
      case 0: co_await engine::WaitSeconds{amount}; break;
      case 1:
        for (int i = 0, n = std::max(1, static_cast<int>(amount)); i < n; ++i) co_await engine::NextFrame{};
        break;
      case 2: co_await engine::FixedStep{}; break;
      default: co_await engine::EndOfFrame{}; break;
    }
    if (State* s = link->state) s->ResumeWaiting(co, serial);
  }
};

}  // namespace detail

using detail::Binding;
using detail::Entry;

namespace {
bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

void SetFunction(lua_State* L, int table, const char* name, lua_CFunction f, void* up = nullptr) {
  if (up) {
    lua_pushlightuserdata(L, up);
    lua_pushcclosure(L, f, 1);
  } else {
    lua_pushcfunction(L, f);
  }
  lua_setfield(L, table < 0 && table > LUA_REGISTRYINDEX ? table - 1 : table, name);
}
}  // namespace

// ---- life ----

State::State() : link_(std::make_shared<detail::Link>()) {
  L_ = luaL_newstate();
  if (!L_) throw std::runtime_error("cannot create a Lua state");
  link_->state = this;
  link_->owner = std::this_thread::get_id();
  lua_atpanic(L_, &Binding::Panic);
  lua_pushlightuserdata(L_, &detail::kStateKey);
  lua_pushlightuserdata(L_, this);
  lua_rawset(L_, LUA_REGISTRYINDEX);

  OpenLibraries();
  InstallLoader();

  lua_pushcfunction(L_, &Binding::Traceback);
  tracebackRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
  lua_pushcfunction(L_, &Binding::Eq);
  eqRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);

  // Host objects already in the state, by identity: the same object is the
  // same userdata, so scripts can key tables by it. Weak values: the cache
  // never keeps an object alive.
  lua_newtable(L_);
  lua_newtable(L_);
  lua_pushliteral(L_, "v");
  lua_setfield(L_, -2, "__mode");
  lua_setmetatable(L_, -2);
  objectCacheRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);

  lua_newtable(L_);
  SetFunction(L_, -1, "__index", &Binding::BytesIndex);
  SetFunction(L_, -1, "__newindex", &Binding::BytesNewIndex);
  SetFunction(L_, -1, "__len", &Binding::BytesLen);
  SetFunction(L_, -1, "__tostring", &Binding::BytesToString);
  SetFunction(L_, -1, "__eq", &Binding::BytesEq);
  SetFunction(L_, -1, "__gc", &Binding::BytesGc);
  lua_pushlightuserdata(L_, &detail::kBytesKey);
  lua_pushboolean(L_, 1);
  lua_rawset(L_, -3);
  bytesMetaRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);

  lua_newtable(L_);
  SetFunction(L_, -1, "__gc", &Binding::CallableGc);
  callableMetaRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);

  // print goes to the engine log.
  lua_pushcfunction(L_, &Binding::Print);
  lua_setglobal(L_, "print");

  PushNamespace(L_, "Engine");
  lua_newtable(L_);
  SetFunction(L_, -1, "New", &Binding::BytesNew, this);
  SetFunction(L_, -1, "FromString", &Binding::BytesFromString, this);
  lua_setfield(L_, -2, "ByteArray");
  lua_pop(L_, 1);

  int top = lua_gettop(L_);
  if (luaL_loadstring(L_, base_script::kInt64) == 0 && lua_pcall(L_, 0, 2, 0) == 0 && lua_isfunction(L_, -1) &&
      lua_isfunction(L_, -2)) {
    int to = luaL_ref(L_, LUA_REGISTRYINDEX);
    int from = luaL_ref(L_, LUA_REGISTRYINDEX);
    int64ToRef_ = to;
    int64FromRef_ = from;
  }
  lua_settop(L_, top);

  if (luaL_loadstring(L_, base_script::kAccessors) != 0 || lua_pcall(L_, 0, 1, 0) != 0 || !lua_isfunction(L_, -1))
    throw std::runtime_error("cannot set up the class binding");
  accessorsRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);

  BindClasses();
  PushHostTable(true);
  RunBaseScript(base_script::kCoroutines, "=coroutines");
  lua_settop(L_, 0);
}

State::~State() {
  if (engine::Engine::Exists())
    for (auto& [co, wait] : waits_) engine::Engine::Current().StopRoutine(wait.routine);
  waits_.clear();
  {
    std::lock_guard lock(link_->mutex);
    link_->state = nullptr;
    link_->released.clear();
  }
  functions_.clear();
  lua_close(L_);
}

State* State::From(lua_State* L) {
  lua_pushlightuserdata(L, &detail::kStateKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* s = static_cast<State*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return s;
}

void State::OpenLibraries() {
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
    lua_getfield(L_, LUA_REGISTRYINDEX, "_LOADED");
    lua_pushvalue(L_, -2);
    lua_setfield(L_, -2, name);
  }
  lua_settop(L_, top);
}

void State::InstallLoader() {
  // require: the preloaded modules, then the script loader; nothing is read
  // from the file system behind the loader's back.
  lua_getglobal(L_, "package");
  lua_newtable(L_);
  lua_getfield(L_, -2, "loaders");
  lua_rawgeti(L_, -1, 1);
  lua_rawseti(L_, -3, 1);
  lua_pop(L_, 1);
  lua_pushlightuserdata(L_, this);
  lua_pushcclosure(L_, &Binding::Searcher, 1);
  lua_rawseti(L_, -2, 2);
  lua_setfield(L_, -2, "loaders");
  lua_pop(L_, 1);
  SetFunction(L_, LUA_GLOBALSINDEX, "dofile", &Binding::DoFile, this);
  SetFunction(L_, LUA_GLOBALSINDEX, "loadfile", &Binding::LoadFile, this);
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
    lua_insert(L_, -2);
    if (lua_pcall(L_, 1, 0, handler) != 0) ReportError(L_);
  }
  lua_settop(L_, handler - 1);
}

void State::Start() {
  if (started_) return;
  started_ = true;
  PushHostTable(false);
  RunBaseScript(base_script::kEvents, "=events");
}

// ---- files ----

void State::AddSearchPath(std::string path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  if (std::find(searchPaths_.begin(), searchPaths_.end(), path) == searchPaths_.end())
    searchPaths_.push_back(std::move(path));
}

std::optional<std::string> State::ReadFile(std::string_view name) const {
  if (loader_) return loader_(name);
  std::string file(name);
  if (!EndsWith(file, ".lua")) file += ".lua";
  auto read = [](const std::string& path) -> std::optional<std::string> {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  for (auto& dir : searchPaths_) {
    std::error_code ec;
    std::string path = dir + "/" + file;
    if (std::filesystem::is_regular_file(path, ec))
      if (auto bytes = read(path)) return bytes;
  }
  std::error_code ec;
  if (std::filesystem::is_regular_file(file, ec)) return read(file);
  return std::nullopt;
}

int State::LoadChunk(lua_State* L, std::string_view name) {
  int status = LUA_ERRFILE;
  try {
    std::optional<std::string> bytes = ReadFile(name);
    if (!bytes) {
      lua_pushfstring(L, "cannot open %s", std::string(name).c_str());
      return LUA_ERRFILE;
    }
    std::string chunkName = "@" + std::string(name) + (EndsWith(name, ".lua") ? "" : ".lua");
    status = luaL_loadbuffer(L, bytes->data(), bytes->size(), chunkName.c_str());
  } catch (const std::exception& e) {
    lua_pushfstring(L, "cannot read %s: %s", std::string(name).c_str(), e.what());
  }
  return status;
}

int State::SearchModule(lua_State* L) {
  size_t len = 0;
  const char* module = lua_tolstring(L, 1, &len);
  if (!module) return 0;
  try {
    std::string name(module, len);
    std::replace(name.begin(), name.end(), '.', '/');
    int top = lua_gettop(L);
    int status = LoadChunk(L, name);
    if (status == 0) return 1;
    if (!ReadFile(name)) {
      lua_settop(L, top);
      lua_pushfstring(L, "\n\tno file '%s' in the script loader", name.c_str());
      return 1;
    }
    // Found but broken: an error of require, as Lua's own searcher does.
    const char* msg = lua_tostring(L, -1);
    error_ = std::string("error loading module '") + module + "': " + (msg ? msg : "?");
  } catch (const std::exception& e) {
    error_ = e.what();
  }
  return -1;
}

// ---- running ----

bool State::Run(int handler, int top, std::vector<engine::Variant>* results) {
  if (lua_pcall(L_, 0, LUA_MULTRET, handler) != 0) {
    ReportError(L_);
    lua_settop(L_, top);
    return false;
  }
  if (results)
    for (int i = handler + 1, n = lua_gettop(L_); i <= n; ++i) results->push_back(ToVariant(L_, i));
  lua_settop(L_, top);
  return true;
}

bool State::DoString(std::string_view chunk, std::string_view chunkName, std::vector<engine::Variant>* results) {
  DrainReleased();
  std::string name(chunkName);
  if (name.empty() || (name[0] != '@' && name[0] != '=')) name = "@" + name;
  int top = lua_gettop(L_);
  int handler = PushTraceback(L_);
  if (luaL_loadbuffer(L_, chunk.data(), chunk.size(), name.c_str()) != 0) {
    ReportError(L_);
    lua_settop(L_, top);
    return false;
  }
  return Run(handler, top, results);
}

bool State::DoFile(std::string_view name, std::vector<engine::Variant>* results) {
  DrainReleased();
  int top = lua_gettop(L_);
  int handler = PushTraceback(L_);
  if (LoadChunk(L_, name) != 0) {
    ReportError(L_);
    lua_settop(L_, top);
    return false;
  }
  return Run(handler, top, results);
}

int State::PushTraceback(lua_State* L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, tracebackRef_);
  return lua_gettop(L);
}

void State::ReportError(lua_State* L, std::string_view context) {
  size_t len = 0;
  const char* msg = lua_tolstring(L, -1, &len);
  std::string text(context);
  if (!text.empty()) text += ": ";
  text += msg ? std::string_view(msg, len) : std::string_view("(error object is not a string)");
  lua_pop(L, 1);
  engine::Log::Error(text);
}

int State::RaiseError(lua_State* L, int level) {
  luaL_where(L, level);
  lua_pushlstring(L, error_.data(), error_.size());
  error_.clear();
  lua_concat(L, 2);
  return lua_error(L);
}

// ---- functions ----

std::shared_ptr<LuaFunction> State::GetFunction(std::string_view path, bool logMissing) {
  Binding::Query q{path.data(), path.size(), LUA_NOREF};
  if (lua_cpcall(L_, &Binding::Lookup, &q) != 0) lua_pop(L_, 1);
  if (q.ref == LUA_NOREF) {
    if (logMissing) engine::Log::Error("Lua function " + std::string(path) + " not exists");
    return nullptr;
  }
  lua_rawgeti(L_, LUA_REGISTRYINDEX, q.ref);
  luaL_unref(L_, LUA_REGISTRYINDEX, q.ref);
  auto f = FunctionAt(L_, -1);
  lua_pop(L_, 1);
  return f;
}

std::vector<engine::Variant> State::CallFunction(std::string_view path, std::span<const engine::Variant> args) {
  auto f = GetFunction(path);
  return f ? f->Call(args) : std::vector<engine::Variant>{};
}

std::shared_ptr<LuaFunction> State::FunctionAt(lua_State* L, int index) {
  if (!lua_isfunction(L, index)) return nullptr;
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
  if (!f || !f->IsAlive()) functions_.erase(it);
}

void State::DrainReleasedSlow() {
  std::vector<std::pair<int, const void*>> released;
  {
    std::lock_guard lock(link_->mutex);
    released.swap(link_->released);
    link_->hasReleased.store(false, std::memory_order_release);
  }
  for (auto& [ref, identity] : released) {
    luaL_unref(L_, LUA_REGISTRYINDEX, ref);
    ForgetFunction(identity);
  }
}

void State::Collect() {
  DrainReleased();
  lua_gc(L_, LUA_GCCOLLECT, 0);
}

void State::Step() { lua_gc(L_, LUA_GCSTEP, 0); }

// ---- coroutine waits ----

void State::SetCoroutineRunner(engine::Component* runner) {
  if (engine::Engine::Exists())
    for (auto& [co, wait] : waits_) engine::Engine::Current().StopRoutine(wait.routine);
  waits_.clear();
  runner_ = engine::Ref<engine::Component>(runner);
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
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    std::uint64_t serial = nextWaitSerial_++;
    if (auto it = waits_.find(co); it != waits_.end()) engine::Engine::Current().StopRoutine(it->second.routine);
    engine::RoutineId id = runner->StartRoutine(Binding::WaitRoutine(link_, co, ref, serial, kind, amount));
    waits_[co] = Wait{serial, id};
    return 0;
  } catch (const std::exception& e) {
    error_ = std::string("coroutine wait: ") + e.what();
    return -1;
  }
}

void State::StopWait(lua_State* co) {
  auto it = waits_.find(co);
  if (it == waits_.end()) return;
  if (engine::Engine::Exists()) engine::Engine::Current().StopRoutine(it->second.routine);
  waits_.erase(it);
}

void State::ForgetWait(lua_State* co, std::uint64_t serial, int ref) {
  luaL_unref(L_, LUA_REGISTRYINDEX, ref);
  auto it = waits_.find(co);
  if (it != waits_.end() && it->second.serial == serial) waits_.erase(it);
}

void State::ResumeWaiting(lua_State* co, std::uint64_t serial) {
  auto it = waits_.find(co);
  if (it == waits_.end() || it->second.serial != serial) return;  // stopped
  waits_.erase(it);
  // Resumed meanwhile by the script itself, or finished: not ours to resume.
  if (lua_status(co) != LUA_YIELD) return;
  DrainReleased();
  int status = lua_resume(co, 0);
  if (status == 0 || status == LUA_YIELD) {
    lua_settop(co, 0);
    return;
  }
  const char* msg = lua_tostring(co, -1);
  luaL_traceback(L_, co, msg ? msg : "(error object is not a string)", 0);
  ReportError(L_);
}

// ---- classes ----

detail::ClassSlot& State::SlotFor(const engine::ClassInfo& info) {
  auto& slot = classes_[&info];
  if (!slot) slot = std::make_unique<detail::ClassSlot>();
  return *slot;
}

void State::BindClasses() {
  const auto& list = engine::ClassRegistry::Instance().classes();
  for (std::size_t i = 0; i < list.size(); ++i) BindClass(*list[i]);
}

void State::PushNamespace(lua_State* L, const std::string& ns) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  std::size_t start = 0;
  while (start < ns.size()) {
    std::size_t dot = ns.find('.', start);
    std::string part = ns.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    start = dot == std::string::npos ? ns.size() : dot + 1;
    lua_pushlstring(L, part.data(), part.size());
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushlstring(L, part.data(), part.size());
      lua_pushvalue(L, -2);
      lua_rawset(L, -4);
    }
    lua_remove(L, -2);
  }
}

detail::Entry& State::NewEntry(const engine::ClassInfo& info, std::uint8_t kind, std::size_t index) {
  auto e = std::make_unique<Entry>();
  e->state = this;
  e->info = &info;
  e->kind = static_cast<Entry::Kind>(kind);
  e->index = index;
  entries_.push_back(std::move(e));
  return *entries_.back();
}

void State::BindClass(const engine::ClassInfo& info) {
  auto& slot = SlotFor(info);
  if (slot.bound) return;
  slot.bound = true;
  const engine::ClassInfo* base = info.BaseClass();
  if (base) BindClass(*base);

  lua_State* L = L_;
  int top = lua_gettop(L);
  PushNamespace(L, info.ns);
  lua_newtable(L);
  int table = lua_gettop(L);
  if (info.kind == engine::ClassInfo::Kind::Enum) {
    for (auto& [key, value] : info.values) {
      lua_pushnumber(L, static_cast<lua_Number>(value));
      lua_setfield(L, table, key.c_str());
    }
  } else {
    auto closure = [&](Entry& e, const std::string& name) {
      lua_pushlightuserdata(L, &e);
      lua_pushcclosure(L, &Binding::Call, 1);
      lua_setfield(L, table, name.c_str());
    };
    if (!info.constructor.overloads.empty()) closure(NewEntry(info, Entry::Constructor, 0), "New");
    for (std::size_t i = 0; i < info.statics.size(); ++i) closure(NewEntry(info, Entry::Static, i), info.statics[i].name);
    for (auto& e : info.enums) {
      lua_newtable(L);
      for (auto& [key, value] : e.values) {
        lua_pushnumber(L, static_cast<lua_Number>(value));
        lua_setfield(L, -2, key.c_str());
      }
      lua_setfield(L, table, e.name.c_str());
    }
    // Static properties and the base class's statics, through the metatable.
    lua_newtable(L);
    for (int k = 0; k < 2; ++k) {
      lua_pushlightuserdata(L, this);
      lua_pushlightuserdata(L, const_cast<engine::ClassInfo*>(&info));
      if (base && SlotFor(*base).table != LUA_NOREF)
        lua_rawgeti(L, LUA_REGISTRYINDEX, SlotFor(*base).table);
      else
        lua_pushnil(L);
      lua_pushcclosure(L, k == 0 ? &Binding::StaticIndex : &Binding::StaticNewIndex, 3);
      lua_setfield(L, -2, k == 0 ? "__index" : "__newindex");
    }
    lua_setmetatable(L, table);
  }
  lua_pushvalue(L, table);
  slot.table = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_setfield(L, table - 1, info.name.c_str());
  lua_settop(L, top);
}

void State::PushMetatable(lua_State* L, const engine::ClassInfo& info) {
  auto& slot = SlotFor(info);
  if (slot.metatable != LUA_NOREF) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, slot.metatable);
    return;
  }
  if (!slot.bound) BindClass(info);
  lua_newtable(L);
  int mt = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, accessorsRef_);
  lua_newtable(L);  // methods
  lua_newtable(L);  // getters
  lua_newtable(L);  // setters
  int methods = mt + 2, getters = mt + 3, setters = mt + 4;
  // Flattened, derived members first: a derived class hides its bases'.
  for (const engine::ClassInfo* c = &info; c; c = c->BaseClass()) {
    for (std::size_t i = 0; i < c->methods.size(); ++i) {
      lua_getfield(L, methods, c->methods[i].name.c_str());
      bool taken = !lua_isnil(L, -1);
      lua_pop(L, 1);
      if (taken) continue;
      lua_pushlightuserdata(L, &NewEntry(*c, Entry::Method, i));
      lua_pushcclosure(L, &Binding::Call, 1);
      lua_setfield(L, methods, c->methods[i].name.c_str());
    }
    for (std::size_t i = 0; i < c->properties.size(); ++i) {
      const auto& p = c->properties[i];
      lua_getfield(L, getters, p.name.c_str());
      bool taken = !lua_isnil(L, -1);
      lua_pop(L, 1);
      if (taken) continue;
      lua_pushlightuserdata(L, &NewEntry(*c, Entry::Getter, i));
      lua_pushcclosure(L, &Binding::Accessor, 1);
      lua_setfield(L, getters, p.name.c_str());
      if (p.set) {
        lua_pushlightuserdata(L, &NewEntry(*c, Entry::Setter, i));
        lua_pushcclosure(L, &Binding::Accessor, 1);
        lua_setfield(L, setters, p.name.c_str());
      }
    }
  }
  lua_pushstring(L, info.fullName.c_str());
  if (lua_pcall(L, 4, 2, 0) != 0) {
    ReportError(L, "binding " + info.fullName);
    lua_settop(L, mt);
  } else {
    lua_setfield(L, mt, "__newindex");
    lua_setfield(L, mt, "__index");
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, eqRef_);
  lua_setfield(L, mt, "__eq");
  SetFunction(L, mt, "__tostring", &Binding::ToString);
  SetFunction(L, mt, "__gc", &Binding::ObjectGc);
  lua_pushstring(L, info.fullName.c_str());
  lua_setfield(L, mt, "__name");
  lua_pushlightuserdata(L, &detail::kClassKey);
  lua_pushlightuserdata(L, const_cast<engine::ClassInfo*>(&info));
  lua_rawset(L, mt);
  lua_pushvalue(L, mt);
  slot.metatable = luaL_ref(L, LUA_REGISTRYINDEX);
}

// ---- host calls ----

void* State::SelfOf(lua_State* L, const engine::ClassInfo& info, const std::string& member) {
  detail::ObjectBox* box = Binding::ToObject(L, 1);
  const engine::ObjectHandle* h = box ? &box->handle : nullptr;
  void* p = h && h->type ? h->type->CastTo(h->ptr, info.type) : nullptr;
  if (!p) {
    std::string got = h && h->type ? h->type->fullName : luaL_typename(L, 1);
    error_ = info.fullName + "." + member + ": call it with ':' on a " + info.fullName + " (got " + got + ")";
    return nullptr;
  }
  if (!h->get()) {
    error_ = info.fullName + "." + member + ": the " + h->type->fullName + " has been destroyed";
    return nullptr;
  }
  return p;
}

int State::Invoke(lua_State* L, const Entry& e) {
  const engine::ClassInfo& info = *e.info;
  const std::string* member = &info.constructor.name;
  detail::ActiveScope active(active_, L);
  try {
    if (e.kind == Entry::Getter || e.kind == Entry::Setter) {
      const engine::PropertyInfo& p = info.properties[e.index];
      member = &p.name;
      void* self = SelfOf(L, info, p.name);
      if (!self) return -1;
      if (e.kind == Entry::Getter) {
        engine::Variant v = p.get(self);
        Push(L, v);
        return 1;
      }
      engine::Variant v = ToVariant(L, 2);
      if (p.check(v) == engine::Match::No) {
        error_ = info.fullName + "." + p.name + ": " + p.describe() + " expected, got " + v.TypeName();
        return -1;
      }
      p.set(self, v);
      return 0;
    }
    const engine::FunctionInfo& f = e.kind == Entry::Method   ? info.methods[e.index]
                                    : e.kind == Entry::Static ? info.statics[e.index]
                                                              : info.constructor;
    member = &f.name;
    int first = 1;
    void* self = nullptr;
    if (e.kind == Entry::Method) {
      self = SelfOf(L, info, f.name);
      if (!self) return -1;
      first = 2;
    }
    int argc = std::max(0, lua_gettop(L) - first + 1);
    detail::Args args(argc);
    for (int i = 0; i < argc; ++i) args.Add(ToVariant(L, first + i));
    const engine::Overload* o = f.Resolve(args.span());
    if (!o) {
      error_ = info.fullName + "." + f.name + ": takes " + f.Candidates() + ", got " + args.Describe();
      return -1;
    }
    std::vector<engine::Variant> results;
    o->invoke(self, args.span(), results);
    if (!lua_checkstack(L, static_cast<int>(results.size()) + LUA_MINSTACK)) {
      error_ = info.fullName + "." + f.name + ": too many results";
      return -1;
    }
    for (auto& r : results) Push(L, r);
    return static_cast<int>(results.size());
  } catch (const std::exception& ex) {
    error_ = info.fullName + "." + *member + ": " + ex.what();
  } catch (...) {
    error_ = info.fullName + "." + *member + ": unknown error";
  }
  return -1;
}

int State::StaticAccess(lua_State* L, const engine::ClassInfo& info, bool set) {
  if (lua_type(L, 2) != LUA_TSTRING) return 0;
  detail::ActiveScope active(active_, L);
  const engine::PropertyInfo* p = nullptr;
  try {
    p = info.FindStaticProperty(lua_tostring(L, 2));
    if (!p) return 0;
    if (!set) {
      engine::Variant v = p->get(nullptr);
      Push(L, v);
      return 1;
    }
    if (!p->set) {
      error_ = info.fullName + "." + p->name + " is read-only";
      return -1;
    }
    engine::Variant v = ToVariant(L, 3);
    if (p->check(v) == engine::Match::No) {
      error_ = info.fullName + "." + p->name + ": " + p->describe() + " expected, got " + v.TypeName();
      return -1;
    }
    p->set(nullptr, v);
    return 1;
  } catch (const std::exception& ex) {
    error_ = info.fullName + "." + (p ? p->name : std::string("?")) + ": " + ex.what();
  } catch (...) {
    error_ = info.fullName + ": unknown error";
  }
  return -1;
}

int State::CallHost(lua_State* L, const engine::CallablePtr& callable) {
  detail::ActiveScope active(active_, L);
  try {
    int argc = lua_gettop(L);
    detail::Args args(argc);
    for (int i = 0; i < argc; ++i) args.Add(ToVariant(L, i + 1));
    std::vector<engine::Variant> results = callable->Call(args.span());
    if (!lua_checkstack(L, static_cast<int>(results.size()) + LUA_MINSTACK)) {
      error_ = "host function: too many results";
      return -1;
    }
    for (auto& r : results) Push(L, r);
    return static_cast<int>(results.size());
  } catch (const std::exception& ex) {
    error_ = std::string("host function: ") + ex.what();
  } catch (...) {
    error_ = "host function: unknown error";
  }
  return -1;
}

// ---- values ----

void State::Push(lua_State* L, const engine::Variant& v) {
  using T = engine::Variant::Type;
  switch (v.type()) {
    case T::Nil: lua_pushnil(L); return;
    case T::Bool: lua_pushboolean(L, v.AsBool()); return;
    case T::Number: lua_pushnumber(L, v.AsNumber()); return;
    case T::Integer: {
      std::int64_t i = v.AsInteger();
      constexpr std::int64_t kExact = std::int64_t(1) << 53;
      if ((i >= -kExact && i <= kExact) || int64FromRef_ == LUA_NOREF) {
        lua_pushnumber(L, static_cast<lua_Number>(i));
        return;
      }
      // Beyond what a double holds exactly: an int64 cdata.
      lua_rawgeti(L, LUA_REGISTRYINDEX, int64FromRef_);
      lua_pushnumber(L, static_cast<lua_Number>(static_cast<std::int32_t>(static_cast<std::uint64_t>(i) >> 32)));
      lua_pushnumber(L, static_cast<lua_Number>(static_cast<std::uint32_t>(i)));
      if (lua_pcall(L, 2, 1, 0) != 0) {
        lua_pop(L, 1);
        lua_pushnumber(L, static_cast<lua_Number>(i));
      }
      return;
    }
    case T::String: lua_pushlstring(L, v.AsString().data(), v.AsString().size()); return;
    case T::Bytes: PushBytes(L, v.AsBytes()); return;
    case T::Array: {
      const auto& items = v.AsArray();
      lua_createtable(L, static_cast<int>(items.size()), 0);
      for (std::size_t i = 0; i < items.size(); ++i) {
        Push(L, items[i]);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
      }
      return;
    }
    case T::Callable: PushCallable(L, v.AsCallable()); return;
    case T::Object: PushObject(L, v.AsObject()); return;
  }
  lua_pushnil(L);
}

void State::PushObject(lua_State* L, const engine::ObjectHandle& h) {
  if (!h.ptr || !h.type) {
    lua_pushnil(L);
    return;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, objectCacheRef_);
  lua_pushlightuserdata(L, const_cast<void*>(h.identity));
  lua_rawget(L, -2);
  if (detail::ObjectBox* box = Binding::ToObject(L, -1);
      box && box->handle.type == h.type && box->handle.ptr == h.ptr && box->handle.get()) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  void* memory = lua_newuserdata(L, sizeof(detail::ObjectBox));
  new (memory) detail::ObjectBox{h};
  PushMetatable(L, *h.type);
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, const_cast<void*>(h.identity));
  lua_pushvalue(L, -2);
  lua_rawset(L, -4);
  lua_remove(L, -2);
}

void State::PushBytes(lua_State* L, const engine::ByteArrayPtr& bytes) {
  if (!bytes) {
    lua_pushnil(L);
    return;
  }
  void* memory = lua_newuserdata(L, sizeof(detail::BytesBox));
  new (memory) detail::BytesBox{bytes};
  lua_rawgeti(L, LUA_REGISTRYINDEX, bytesMetaRef_);
  lua_setmetatable(L, -2);
}

void State::PushCallable(lua_State* L, const engine::CallablePtr& callable) {
  if (!callable) {
    lua_pushnil(L);
    return;
  }
  // A script function coming back is the function itself.
  if (auto* f = dynamic_cast<LuaFunction*>(callable.get()); f && f->state() == this && f->IsAlive()) {
    f->Push(L);
    return;
  }
  void* memory = lua_newuserdata(L, sizeof(detail::CallableBox));
  new (memory) detail::CallableBox{callable};
  lua_rawgeti(L, LUA_REGISTRYINDEX, callableMetaRef_);
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, this);
  lua_pushcclosure(L, &Binding::HostCall, 2);
}

engine::Variant State::ToVariant(lua_State* L, int index) { return ToVariant(L, index, 0); }

engine::Variant State::ToVariant(lua_State* L, int index, int depth) {
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN: return engine::Variant(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER: return engine::Variant(static_cast<double>(lua_tonumber(L, index)));
    case LUA_TSTRING: {
      size_t len = 0;
      const char* s = lua_tolstring(L, index, &len);
      return engine::Variant(std::string(s, len));
    }
    case LUA_TTABLE: {
      if (depth >= detail::kMaxDepth) return {};
      engine::Variant::Array items;
      std::size_t n = lua_objlen(L, index);
      items.reserve(n);
      for (std::size_t i = 1; i <= n; ++i) {
        lua_rawgeti(L, index, static_cast<int>(i));
        items.push_back(ToVariant(L, -1, depth + 1));
        lua_pop(L, 1);
      }
      return engine::Variant(std::move(items));
    }
    case LUA_TFUNCTION: {
      if (lua_tocfunction(L, index) == &Binding::HostCall) {
        lua_getupvalue(L, index, 1);
        auto* box = static_cast<detail::CallableBox*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        if (box) return engine::Variant(box->callable);
      }
      return engine::Variant(engine::CallablePtr(FunctionAt(L, index)));
    }
    case LUA_TUSERDATA:
      if (detail::ObjectBox* box = Binding::ToObject(L, index)) return engine::Variant(box->handle);
      if (detail::BytesBox* box = Binding::ToBytes(L, index)) return engine::Variant(box->bytes);
      return {};
    case detail::kCdata: {
      if (int64ToRef_ == LUA_NOREF) return {};
      lua_rawgeti(L, LUA_REGISTRYINDEX, int64ToRef_);
      lua_pushvalue(L, index);
      if (lua_pcall(L, 1, 2, 0) != 0) {
        lua_pop(L, 1);
        return {};
      }
      engine::Variant v;
      if (lua_isnumber(L, -2) && lua_isnumber(L, -1)) {
        auto hi = static_cast<std::int64_t>(lua_tonumber(L, -2));
        auto lo = static_cast<std::uint32_t>(static_cast<std::int64_t>(lua_tonumber(L, -1)));
        v = engine::Variant::Integer(
            static_cast<std::int64_t>((static_cast<std::uint64_t>(hi) << 32) | static_cast<std::uint64_t>(lo)));
      }
      lua_pop(L, 2);
      return v;
    }
    default: return {};
  }
}

}  // namespace lua
