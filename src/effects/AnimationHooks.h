#pragma once
// Small hooks between scene objects, animation and scripts: animation events
// reaching "aimgr.Call", an event that switches on a sound, animations and
// particles that keep moving while the game time is slowed or paused, and
// trails cleared whenever a recycled effect is switched on or off.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"

namespace Holmfast {

// Off until a script enables it; then each Call(eventId) from a clip's
// events calls aimgr.Call(ObjectGuid, eventId).
class AnimatorEvent final : public engine::Component {
 public:
  std::string ObjectGuid;
  engine::Ref<engine::Animator> animator;

  void Call(std::int32_t eventId);

 protected:
  void Awake() override;
};

// An animation event: switches on the object's audio source.
class scene_event_1006 final : public engine::Component {
 public:
  void Call();
};

// Advances the animation's playing state by the unscaled frame time too.
class AnimationIgnoreTimeScale final : public engine::Component {
 public:
  engine::Ref<engine::Animation> _animation;
  engine::AnimationState* _currentAnimationState = nullptr;

 protected:
  void Awake() override;
  void Update() override;
};

// While isChangeSpeed is set (for the client: a static to scripts), the
// particle system also advances by the unscaled frame time each frame.
class ParticleSystemUnscaledDeltaTime final : public engine::Component {
 public:
  static bool& isChangeSpeed();
  engine::Ref<engine::ParticleSystem> _particleSystem;

 protected:
  void Awake() override;
  void Update() override;
};

// Clears the trails below it whenever it is enabled or disabled, so an
// effect taken from a pool draws no streak from where it was; an object
// without trails loses the component.
class TrailRendererClear final : public engine::Component {
 public:
  std::vector<engine::Ref<engine::TrailRenderer>> trailRenderers;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void ClearAll();
};

}  // namespace Holmfast
