#pragma once
// Feeds the drags and presses of its object into a CircleTrack: its
// `target`, or the nearest one on its object or above.
#include "engine/core/Component.h"
#include "engine/reflect/Object.h"
#include "uikit/UIEventReceiver.h"

namespace Holmfast {

class CircleTrack;

class DragCircleTrack : public engine::Component, public uikit::UIEventReceiver {
 public:
  engine::Ref<CircleTrack> target;
  bool mPressing = false;
  float mPressStartX = 0;      // pixels dragged this press
  float mPressStartTime = 0;   // unscaled seconds
  float mPressSpeed = 0;       // pixels per second

  void OnDrag(engine::Vector2 delta) override;
  void OnPress(bool pressed) override;

 protected:
  void Start() override;
};

}  // namespace Holmfast
