#include "debug/DrawFps.h"

#include <cmath>

#include "engine/core/ClientContext.h"
#include "engine/core/Engine.h"

namespace Holmfast {

namespace {
// A client's frame-rate meter.
struct Meter {
  engine::Ref<DrawFps> instance;
};
}  // namespace

engine::Ref<DrawFps>& DrawFps::instance() { return engine::ClientContext::Current().Get<Meter>().instance; }

int DrawFps::curFps() { return instance() ? instance()->fps_ : 0; }

void DrawFps::Start() {
  instance() = engine::Ref<DrawFps>(this);
  timeLeft_ = updateInterval;
}

void DrawFps::Update() {
  double dt = engine::Time::unscaledDeltaTime();
  timeLeft_ -= dt;
  accumulated_ += dt;
  ++frames_;
  if (timeLeft_ > 0) return;
  // With no time summed, the last rate stands.
  if (accumulated_ > 0) fps_ = static_cast<int>(std::lround(frames_ / accumulated_));
  timeLeft_ = updateInterval;
  accumulated_ = 0;
  frames_ = 0;
}

}  // namespace Holmfast
