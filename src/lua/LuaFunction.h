#pragma once
// A host-held reference to a Lua function. The same Lua function gives the
// same LuaFunction object for as long as the host holds one (State::FunctionAt),
// so references can be compared and used as keys. Calls are protected: an
// error is logged with its traceback and the call reports failure.
//
//   auto f = state.GetFunction("game.Main");
//   if (f) f->Call("game", 0, 0);
//   auto n = f->Invoke<int>(1, 2);   // std::optional<int>
//
// The reference holds the function alive until it is released (Release, or
// the last shared_ptr going away, on any thread).
#include <lua.hpp>

#include <atomic>
#include <concepts>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/reflect/Callable.h"
#include "engine/reflect/ClassRegistry.h"
#include "engine/reflect/Variant.h"

namespace lua {

class State;
namespace detail {
struct Link;

// Arguments of typed calls go straight onto the stack; anything else goes
// through its Variant.
void PushVariant(State& state, lua_State* L, const engine::Variant& v);
engine::Variant VariantAt(State& state, lua_State* L, int index);

template <class T>
void PushArg(State& state, lua_State* L, T&& value) {
  using D = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<D, bool>)
    lua_pushboolean(L, value ? 1 : 0);
  else if constexpr (std::is_arithmetic_v<D> && (sizeof(D) < 8 || std::is_floating_point_v<D>))
    lua_pushnumber(L, static_cast<lua_Number>(value));
  else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
    lua_pushlstring(L, value.data(), value.size());
  else if constexpr (std::is_array_v<std::remove_reference_t<T>>)
    lua_pushstring(L, value);  // a string literal
  else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
    if (value)
      lua_pushstring(L, value);
    else
      lua_pushnil(L);
  } else if constexpr (std::is_same_v<D, std::nullptr_t>)
    lua_pushnil(L);
  else if constexpr (std::is_same_v<D, engine::Variant>)
    PushVariant(state, L, value);
  else
    PushVariant(state, L, engine::ToVariant(std::forward<T>(value)));
}

template <class... A>
inline constexpr bool IsSpanCall =
    sizeof...(A) == 1 && (std::is_convertible_v<A, std::span<const engine::Variant>> && ...);
}  // namespace detail

class LuaFunction final : public engine::Callable {
 public:
  LuaFunction(std::shared_ptr<detail::Link> link, int ref, const void* identity);
  ~LuaFunction() override;
  LuaFunction(const LuaFunction&) = delete;
  LuaFunction& operator=(const LuaFunction&) = delete;

  // Calls with a list of values; the results (none after an error).
  std::vector<engine::Variant> Call(std::span<const engine::Variant> args) override;
  std::vector<engine::Variant> CallRaising(std::span<const engine::Variant> args) override;
  // Calls with typed arguments; false after an error or when not alive.
  template <class... A>
    requires(!detail::IsSpanCall<A...>)
  bool Call(A&&... args);
  // Calls and converts the first result; nothing after an error or when
  // the result does not convert.
  template <class R, class... A>
  std::optional<R> Invoke(A&&... args);

  bool IsAlive() const override;
  // Drops the reference now; later calls do nothing.
  void Release();
  // Pushes the function (nil when not alive) onto L's stack.
  void Push(lua_State* L) const;
  State* state() const;
  int reference() const { return ref_; }

 private:
  struct Frame {
    State* state = nullptr;
    lua_State* L = nullptr;
    int top = 0;  // stack top before the call; the handler sits at top + 1
  };
  // Pushes the handler and the function; state is nullptr when not alive.
  Frame Begin(int nargs) const;
  bool Finish(const Frame& frame, int nargs, int nresults);  // runs lua_pcall; logs an error
  void Abandon(const Frame& frame, const char* what);        // an argument failed to convert

  std::shared_ptr<detail::Link> link_;
  std::atomic<int> ref_;  // LUA_NOREF once released
  const void* identity_;
};

template <class... A>
  requires(!detail::IsSpanCall<A...>)
bool LuaFunction::Call(A&&... args) {
  Frame f = Begin(static_cast<int>(sizeof...(A)));
  if (!f.state) return false;
  try {
    (detail::PushArg(*f.state, f.L, std::forward<A>(args)), ...);
  } catch (const std::exception& e) {
    Abandon(f, e.what());
    return false;
  }
  bool ok = Finish(f, static_cast<int>(sizeof...(A)), 0);
  lua_settop(f.L, f.top);
  return ok;
}

template <class R, class... A>
std::optional<R> LuaFunction::Invoke(A&&... args) {
  Frame f = Begin(static_cast<int>(sizeof...(A)));
  if (!f.state) return std::nullopt;
  try {
    (detail::PushArg(*f.state, f.L, std::forward<A>(args)), ...);
  } catch (const std::exception& e) {
    Abandon(f, e.what());
    return std::nullopt;
  }
  std::optional<R> result;
  if (Finish(f, static_cast<int>(sizeof...(A)), 1)) {
    // Plain numbers, booleans and strings straight from the stack.
    if constexpr (std::is_arithmetic_v<R> && !std::is_same_v<R, bool>) {
      if (lua_type(f.L, -1) == LUA_TNUMBER)
        result = engine::Converter<R>::From(engine::Variant(static_cast<double>(lua_tonumber(f.L, -1))));
      else if (lua_type(f.L, -1) != LUA_TNIL)  // an exact integer (cdata)
        try {
          result = engine::FromVariant<R>(detail::VariantAt(*f.state, f.L, -1));
        } catch (const engine::ConversionError&) {
        }
    } else if constexpr (std::is_same_v<R, bool>) {
      if (lua_type(f.L, -1) == LUA_TBOOLEAN) result = lua_toboolean(f.L, -1) != 0;
    } else if constexpr (std::is_same_v<R, std::string>) {
      size_t len = 0;
      if (lua_type(f.L, -1) == LUA_TSTRING) result = std::string(lua_tolstring(f.L, -1, &len), len);
    } else {
      try {
        result = engine::FromVariant<R>(detail::VariantAt(*f.state, f.L, -1));
      } catch (const engine::ConversionError&) {
      }
    }
  }
  lua_settop(f.L, f.top);
  return result;
}

}  // namespace lua
