// The cost of one frame of the engine with many components and nothing to do.
#include <benchmark/benchmark.h>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace {

struct Idle : engine::Component {
  void Update() override {}
};

void BM_EmptyFrame1000Components(benchmark::State& state) {
  auto clockOwner = std::make_unique<engine::ManualClock>();
  auto* clock = clockOwner.get();
  engine::Engine eng(std::move(clockOwner));
  for (int i = 0; i < 1000; ++i) engine::GameObject::Create("o")->AddComponent<Idle>();
  for (auto _ : state) {
    clock->Advance(1.0 / 30);
    eng.Tick();
  }
}
BENCHMARK(BM_EmptyFrame1000Components);

}  // namespace
