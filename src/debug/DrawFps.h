#pragma once
// A frame-rate meter scripts can read: frames over the real time they took,
// measured every `updateInterval` seconds.
#include "engine/core/Component.h"
#include "engine/reflect/Object.h"

namespace Holmfast {

class DrawFps final : public engine::Component {
 public:
  // The last meter started.
  // This client's meter.
  static engine::Ref<DrawFps>& instance();
  // The instance's rate; 0 without an instance.
  static int curFps();

  float updateInterval = 0.5f;
  bool showFps = false;  // kept for scripts; the host draws nothing

 protected:
  void Start() override;
  void Update() override;

 private:
  double timeLeft_ = 0;
  double accumulated_ = 0;
  int frames_ = 0;
  int fps_ = 0;
};

}  // namespace Holmfast
