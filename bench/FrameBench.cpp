// The cost of one frame of the engine with many components and nothing to
// do, with the frame trace off (0) and on (1); and a span's when it is off.
#include <benchmark/benchmark.h>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"

namespace {

struct Idle : engine::Component {
  void Update() override {}
};

void BM_EmptyFrame1000Components(benchmark::State& state) {
  auto clockOwner = std::make_unique<engine::ManualClock>();
  auto* clock = clockOwner.get();
  engine::Engine eng(std::move(clockOwner));
  for (int i = 0; i < 1000; ++i) engine::GameObject::Create("o")->AddComponent<Idle>();
  const bool traced = state.range(0) != 0;
  if (traced) engine::Trace::Start();
  std::int64_t frames = 0;
  for (auto _ : state) {
    clock->Advance(1.0 / 30);
    eng.Tick();
    if (traced && ++frames % 100'000 == 0) {
      state.PauseTiming();
      engine::Trace::Start();  // what was recorded goes, as a real trace's would to its file
      state.ResumeTiming();
    }
  }
  engine::Trace::Stop();
}
BENCHMARK(BM_EmptyFrame1000Components)->Arg(0)->Arg(1);

void BM_TraceSpanOff(benchmark::State& state) {
  engine::Trace::Stop();
  for (auto _ : state) {
    engine::TraceSpan span("span", "bench");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TraceSpanOff);

}  // namespace
