/*
 * Forwards the engine's frame callbacks to script tables. SetState takes two registry references
 * for each beat, the table and its __call function, and Raise later calls through them. The state
 * is reached through the shared link and asked for anew on each use; with no link or no state, the
 * callbacks do nothing.
 */
#include "lua/LuaLooper.h"

#include <lua.hpp>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "lua/LuaState.h"

namespace lua {

LuaLooper::~LuaLooper() { Release(); }

void LuaLooper::OnDestroy() { Release(); }

State* LuaLooper::state() const { return Live(); }

State* LuaLooper::Live() const { return link_ ? link_->state : nullptr; }

void LuaLooper::SetState(State* state) {
  // The references belong to the old state's registry, so they must go while link_ still points
  // there.
  Release();
  if (!state) return;
  lua_State* L = state->L();
  int top = lua_gettop(L);
  Beat* beats[] = {&update_, &late_, &fixed_};
  const char* names[] = {"UpdateBeat", "LateUpdateBeat", "FixedUpdateBeat"};
  for (int i = 0; i < 3; ++i) {
    // Raw reads: looking the tables up must not run script code.
    lua_pushstring(L, names[i]);
    lua_rawget(L, LUA_GLOBALSINDEX);
    bool callable = false;
    if (lua_istable(L, -1) && lua_getmetatable(L, -1)) {
      lua_pushstring(L, "__call");
      lua_rawget(L, -2);
      callable = lua_isfunction(L, -1);
      if (callable) {
        lua_pushvalue(L, -3);
        // luaL_ref pops what it stores: first the copied table, then the __call function beneath
        // it.
        beats[i]->table = luaL_ref(L, LUA_REGISTRYINDEX);
        beats[i]->call = luaL_ref(L, LUA_REGISTRYINDEX);
      }
    }
    lua_settop(L, top);
    if (!callable) {
      engine::Log::Error(std::string("Lua table ") + names[i] + " not exists");
      // Release needs the link to free what was already taken: with LateUpdateBeat missing,
      // UpdateBeat's two references go back here.
      link_ = state->link();
      Release();
      engine::GameObject::Destroy(this);
      return;
    }
  }
  link_ = state->link();
}

void LuaLooper::Release() {
  if (State* s = Live()) {
    for (Beat* beat : {&update_, &late_, &fixed_}) {
      luaL_unref(s->L(), LUA_REGISTRYINDEX, beat->table);
      luaL_unref(s->L(), LUA_REGISTRYINDEX, beat->call);
    }
  }
  // Resetting makes a second Release harmless, as when OnDestroy is followed by the destructor.
  update_ = late_ = fixed_ = Beat{};
  link_.reset();
}

void LuaLooper::Raise(const Beat& beat, const char* name, int nargs, double a, double b) {
  State* s = Live();
  if (!s || beat.call == LUA_NOREF) return;
  engine::TraceSpan span(name, "script");
  s->DrainReleased();
  lua_State* L = s->L();
  int handler = s->PushTraceback(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, beat.call);
  lua_rawgeti(L, LUA_REGISTRYINDEX, beat.table);
  if (nargs > 0) lua_pushnumber(L, a);
  if (nargs > 1) lua_pushnumber(L, b);
  // The table counts as an argument, because __call receives the called object first.
  if (lua_pcall(L, nargs + 1, 0, handler) != 0) s->ReportError(L);
  lua_settop(L, handler - 1);
}

void LuaLooper::Update() {
  auto& e = engine::Engine::Current();
  Raise(update_, "update beat", 2, e.deltaTime(), e.unscaledDeltaTime());
}

void LuaLooper::LateUpdate() {
  Raise(late_, "late update beat", 0, 0, 0);
  if (State* s = Live()) s->Step();
}

void LuaLooper::FixedUpdate() { Raise(fixed_, "fixed update beat", 1, engine::Engine::Current().fixedDeltaTime(), 0); }

}  // namespace lua
