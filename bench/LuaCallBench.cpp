// A call from the host into a script function: through LuaFunction's typed
// call path (with its traceback handler and argument pushing) against a bare
// lua_pcall of the same function, side by side. Also the call back from a
// script into a described host method, against a hand-written C function.
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/reflect/ClassRegistry.h"
#include "lua/LuaFunction.h"
#include "lua/LuaState.h"
#include "engine/core/Component.h"

namespace {

const char* const kScript = "total = 0\nfunction add(a, b) total = total + a + b end\n"
                            "function sum(a, b) return a + b end\n";

struct Fixture {
  Fixture() {
    engine::Log::SetConsoleEnabled(false);
    state.DoString(kScript, "bench");
    add = state.GetFunction("add");
    sum = state.GetFunction("sum");
  }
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
  int ref = f.add->reference();
  for (auto _ : s) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 2.5);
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
    lua_pop(L, 1);
  }
}
BENCHMARK(BM_HostToScript_BarePcallWithResult);

void BM_HostToScript_VariantCall(benchmark::State& s) {
  Fixture f;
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
  for (auto _ : s) loop->Call();
}
BENCHMARK(BM_ScriptToHost_BoundMethodx1000);

void BM_ScriptToHost_BareCFunctionx1000(benchmark::State& s) {
  Fixture f;
  Accumulator acc;
  lua_State* L = f.state.L();
  lua_newtable(L);
  lua_pushlightuserdata(L, &acc);
  lua_pushcclosure(L, &BareAdd, 1);
  lua_setfield(L, -2, "Add");
  lua_setglobal(L, "bare");
  f.state.DoString("function loop() for i = 1, 1000 do bare:Add(i) end end", "bench");
  auto loop = f.state.GetFunction("loop");
  for (auto _ : s) loop->Call();
}
BENCHMARK(BM_ScriptToHost_BareCFunctionx1000);

}  // namespace
