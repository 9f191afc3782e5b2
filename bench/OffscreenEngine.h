#pragma once
// What the benchmarks of whole frames stand on: an engine on the manual
// clock drawing off-screen through EGL (OpenGL 3.3 core on Mesa). One engine
// a process at a time, so a scene lives for one run of a benchmark.
#include <memory>
#include <string>

#include "BareGl.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/platform/egl/EglContext.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/gl/GlDevice.h"

namespace bench {

struct OffscreenEngine {
  engine::ManualClock* clock = nullptr;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::EglContext> context;
  std::shared_ptr<engine::GlDevice> device;
  std::unique_ptr<engine::RenderPipeline> pipeline;
  std::string error;  // why there is no context

  OffscreenEngine(int width, int height) {
    DefaultRasteriserThreads();
    auto manual = std::make_unique<engine::ManualClock>();
    clock = manual.get();
    engine = std::make_unique<engine::Engine>(std::move(manual));
    context = engine::EglContext::Create(engine::GlApi::Desktop33, width, height, error);
    if (!context) return;
    device = context->CreateDevice();
    engine::Graphics::SetDevice(device);
    pipeline = std::make_unique<engine::RenderPipeline>(*device);
  }
  ~OffscreenEngine() { engine::Graphics::SetDevice(nullptr); }
  OffscreenEngine(const OffscreenEngine&) = delete;
  OffscreenEngine& operator=(const OffscreenEngine&) = delete;

  // One engine frame of `seconds`, drawn, and waited for.
  void Frame(double seconds = 1.0 / 60) {
    clock->Advance(seconds);
    engine->Tick();
    pipeline->Render();
    device->Finish();
  }
};

}  // namespace bench
