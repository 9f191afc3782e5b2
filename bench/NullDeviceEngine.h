#pragma once
// What the benchmarks of the CPU side of a frame stand on: an engine on the
// manual clock drawing to a device that records draw calls and draws nothing.
#include <memory>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/render/Graphics.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderPipeline.h"

namespace bench {

struct NullDeviceEngine {
  engine::ManualClock* clock = nullptr;
  engine::Engine engine{[this] {
    auto c = std::make_unique<engine::ManualClock>();
    clock = c.get();
    return c;
  }()};
  std::shared_ptr<engine::NullDevice> device = std::make_shared<engine::NullDevice>(1280, 720);
  engine::RenderPipeline pipeline{*device};

  NullDeviceEngine() { engine::Graphics::SetDevice(device); }
  ~NullDeviceEngine() { engine::Graphics::SetDevice(nullptr); }
  NullDeviceEngine(const NullDeviceEngine&) = delete;
  NullDeviceEngine& operator=(const NullDeviceEngine&) = delete;

  // One frame at 60 a second: the engine's step, then the cameras drawn.
  void Frame() {
    clock->Advance(1.0 / 60);
    engine.Tick();
    device->ClearRecord();
    pipeline.Render();
  }
};

}  // namespace bench
