// A call from the host into a script function: through LuaFunction's typed
// call path (with its traceback handler and argument pushing) against a bare
// lua_pcall of the same function, side by side. Also the call back from a
// script into a described host method, against a hand-written C function;
// and a script setting a transform's position from a vector it holds,
// against a bare lua_pcall of an empty function.
#include <benchmark/benchmark.h>

#include "engine/core/Classes.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "support/AllocationCount.h"
#include "engine/reflect/ClassRegistry.h"
#include "lua/LuaFunction.h"
#include "lua/LuaState.h"
#include "engine/core/Component.h"

namespace {

// add returns nothing and leaves its work in the global total, while sum hands its result back, so
// the pair separates the cost of a call from that of fetching a result.
const char* const kScript = "total = 0\nfunction add(a, b) total = total + a + b end\n"
                            "function sum(a, b) return a + b end\n";

struct Fixture {
  Fixture() {
    engine::Log::SetConsoleEnabled(false);
    state.DoString(kScript, "bench");
    add = state.GetFunction("add");
    sum = state.GetFunction("sum");
  }
  // Declared before the functions, so it is destroyed after them: their handles are released while
  // the Lua state still exists.
  lua::State state;
  std::shared_ptr<lua::LuaFunction> add, sum;
};

void BM_HostToScript_TypedCall(benchmark::State& s) {
  Fixture f;
  for (auto _ : s) benchmark::DoNotOptimize(f.add->Call(1, 2.5));
}
BENCHMARK(BM_HostToScript_TypedCall);

void BM_HostToScript_BarePcall(benchmark::State& s) {
  Fixture f;
  lua_State* L = f.state.L();
  // The registry slot of the function, read once outside the timing; f.add must outlive the loop,
  // since the slot belongs to it.
  int ref = f.add->reference();
  for (auto _ : s) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 2.5);
    // The call consumes the function and both arguments and asks for no results, so a successful
    // pass leaves the stack as it found it. The last 0 means no message handler.
    benchmark::DoNotOptimize(lua_pcall(L, 2, 0, 0));
  }
}
BENCHMARK(BM_HostToScript_BarePcall);

void BM_HostToScript_TypedInvokeWithResult(benchmark::State& s) {
  Fixture f;
  for (auto _ : s) benchmark::DoNotOptimize(f.sum->Invoke<double>(1, 2.5));
}
BENCHMARK(BM_HostToScript_TypedInvokeWithResult);

void BM_HostToScript_BarePcallWithResult(benchmark::State& s) {
  Fixture f;
  lua_State* L = f.state.L();
  int ref = f.sum->reference();
  for (auto _ : s) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 2.5);
    lua_pcall(L, 2, 1, 0);
    benchmark::DoNotOptimize(lua_tonumber(L, -1));
    // Takes off the one result, 3.5 for 1 and 2.5; without it the stack would grow by a slot every
    // pass.
    lua_pop(L, 1);
  }
}
BENCHMARK(BM_HostToScript_BarePcallWithResult);

void BM_HostToScript_VariantCall(benchmark::State& s) {
  Fixture f;
  // Built once, so the loop times a call with ready variants and not their construction.
  const engine::Variant args[] = {engine::Variant(1), engine::Variant(2.5)};
  for (auto _ : s) benchmark::DoNotOptimize(f.sum->Call(std::span<const engine::Variant>(args)));
}
BENCHMARK(BM_HostToScript_VariantCall);

// The other direction: a script loop calling a host method 1000 times.
struct Accumulator {
  double total = 0;
  void Add(double v) { total += v; }
};

void RegisterAccumulator(engine::ClassRegistry& registry) {
  registry.Class<Accumulator>("Accumulator", "Bench").Constructor<>().Method("Add", &Accumulator::Add);
}

int BareAdd(lua_State* L) {
  // The object comes from the closure's upvalue. Argument 1 is the table the colon call passes as
  // self, hence the number at index 2.
  auto* acc = static_cast<Accumulator*>(lua_touserdata(L, lua_upvalueindex(1)));
  acc->Add(luaL_checknumber(L, 2));
  return 0;
}

void BM_ScriptToHost_BoundMethodx1000(benchmark::State& s) {
  engine::ClassRegistry::Instance().AddRegistrar(&RegisterAccumulator);
  Fixture f;
  f.state.DoString("acc = Bench.Accumulator.New()\n"
                   "function loop() for i = 1, 1000 do acc:Add(i) end end",
                   "bench");
  auto loop = f.state.GetFunction("loop");
  // One pass is a single call into the script and 1000 calls back, adding 1 + 2 + ... + 1000 =
  // 500500 to the total.
  for (auto _ : s) loop->Call();
}
BENCHMARK(BM_ScriptToHost_BoundMethodx1000);

void BM_ScriptToHost_BareCFunctionx1000(benchmark::State& s) {
  Fixture f;
  Accumulator acc;
  lua_State* L = f.state.L();
  lua_newtable(L);
  // A light userdata is a bare pointer that Lua neither owns nor frees, so acc must stay alive
  // while loop can run.
  lua_pushlightuserdata(L, &acc);
  lua_pushcclosure(L, &BareAdd, 1);
  lua_setfield(L, -2, "Add");
  lua_setglobal(L, "bare");
  f.state.DoString("function loop() for i = 1, 1000 do bare:Add(i) end end", "bench");
  auto loop = f.state.GetFunction("loop");
  for (auto _ : s) loop->Call();
}
BENCHMARK(BM_ScriptToHost_BareCFunctionx1000);

// `transform.position = v` with v a vector the script holds: the value type
// crossing into C++ on its hot path.
struct TransformFixture {
  TransformFixture() {
    engine::ClassRegistry::Instance().AddRegistrar(&engine::RegisterCoreClasses);
    engine::Log::SetConsoleEnabled(false);
    engine::GameObject::Create("mover");
    state = std::make_unique<lua::State>();
    state->DoString("t = Engine.GameObject.Find('mover').transform; v = Engine.Vector3.New(1, 2, 3)\n"
                    "function set() t.position = v end\n"
                    "function empty() end\n"
                    "function setx1000() for i = 1, 1000 do t.position = v end end\n"
                    "function addx1000() local r = v for i = 1, 1000 do r = r + v end sum = r end\n"
                    "function getx1000() local s = 0 for i = 1, 1000 do s = s + t.position.x end sum = s end\n"
                    "function fieldsx1000() local r for i = 1, 1000 do r = v.x + v.y + v.z end end",
                    "bench");
  }
  // Calls the global function `name` with a bare lua_pcall, `s` times, and
  // reports the C++ allocations of one call.
  void Run(benchmark::State& s, const char* name) {
    lua_State* L = state->L();
    lua_getglobal(L, name);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    auto call = [&] {
      lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
      benchmark::DoNotOptimize(lua_pcall(L, 0, 0, 0));
    };
    for (auto _ : s) call();
    s.counters["allocations"] = static_cast<double>(testing_support::AllocationsOf(call));
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
  }
  engine::Engine engine{std::make_unique<engine::ManualClock>()};
  std::unique_ptr<lua::State> state;
};

void BM_SetPosition_PerCall(benchmark::State& s) { TransformFixture().Run(s, "set"); }
BENCHMARK(BM_SetPosition_PerCall);

void BM_SetPosition_BarePcall(benchmark::State& s) { TransformFixture().Run(s, "empty"); }
BENCHMARK(BM_SetPosition_BarePcall);

// The assignment alone, 1000 to a call: what a script loop pays per set.
void BM_SetPosition_x1000(benchmark::State& s) { TransformFixture().Run(s, "setx1000"); }
BENCHMARK(BM_SetPosition_x1000);

// Reading the position: a new table of the floats the host gives.
void BM_GetPosition_x1000(benchmark::State& s) { TransformFixture().Run(s, "getx1000"); }
BENCHMARK(BM_GetPosition_x1000);

// Arithmetic on values: Lua made from the vector's fields, which the JIT compiles.
void BM_VectorAdd_x1000(benchmark::State& s) { TransformFixture().Run(s, "addx1000"); }
BENCHMARK(BM_VectorAdd_x1000);

// Fields are plain table fields: reading them is the JIT's business alone.
void BM_VectorFields_x1000(benchmark::State& s) { TransformFixture().Run(s, "fieldsx1000"); }
BENCHMARK(BM_VectorFields_x1000);

// The same assignment written by hand against the Lua C API: a userdata
// holding the transform, whose __newindex reads the vector's fields and sets
// the position. The floor of any binding of it.
int BareSetPosition(lua_State* L) {
  auto* t = *static_cast<engine::Transform**>(lua_touserdata(L, 1));
  engine::Vector3 p;
  lua_getfield(L, 3, "x");
  lua_getfield(L, 3, "y");
  lua_getfield(L, 3, "z");
  p = {static_cast<float>(lua_tonumber(L, -3)), static_cast<float>(lua_tonumber(L, -2)),
       static_cast<float>(lua_tonumber(L, -1))};
  t->SetPosition(p);
  return 0;
}

void BM_SetPosition_BareCFunctionx1000(benchmark::State& s) {
  TransformFixture f;
  lua_State* L = f.state->L();
  *static_cast<engine::Transform**>(lua_newuserdata(L, sizeof(engine::Transform*))) =
      &engine::GameObject::Find("mover")->transform();
  lua_newtable(L);
  lua_pushcfunction(L, &BareSetPosition);
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, -2);
  lua_setglobal(L, "bare");
  f.state->DoString("function barex1000() for i = 1, 1000 do bare.position = v end end", "bench");
  f.Run(s, "barex1000");
}
BENCHMARK(BM_SetPosition_BareCFunctionx1000);

}  // namespace
