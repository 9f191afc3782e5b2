#include "ui/DragCircleTrack.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "ui/CircleTrack.h"

namespace Holmfast {

void DragCircleTrack::Start() {
  if (target) return;
  for (engine::Transform* t = &transform(); t; t = t->parent())
    if (auto* track = t->gameObject()->GetComponent<CircleTrack>()) {
      target = engine::Ref<CircleTrack>(track);
      return;
    }
  engine::Log::Warning("can't find component<CircleTrack> from parent!");
}

void DragCircleTrack::OnDrag(engine::Vector2 delta) {
  // False marks the distance as pixels, which Move scales and limits to one step.
  if (target) target->Move(delta.x, false);
  // Summed with its sign: 30 right and 10 back count as 20.
  if (mPressing) mPressStartX += delta.x;
}

void DragCircleTrack::OnPress(bool pressed) {
  mPressing = pressed;
  const float now = static_cast<float>(engine::Time::unscaledTime());
  if (pressed) {
    mPressStartX = 0;
    mPressStartTime = now;
  } else {
    mPressSpeed = mPressStartX / (now - mPressStartTime);
  }
  if (target) target->onPress(pressed, mPressSpeed);
}

}  // namespace Holmfast
