/*
 * Ties animation, sound, particle and trail components to scripts and to time that ignores the
 * game's time scale. Most hooks find their component in Awake, keep a Ref to it and check that Ref
 * before each use. The switch for unscaled particles is shared by all particle hooks of one
 * client, while the other state belongs to each component.
 */
#include "effects/AnimationHooks.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ClientContext.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "script/UtilBridge.h"

namespace Holmfast {
namespace {

void CollectActiveTrails(engine::Transform& at, std::vector<engine::Ref<engine::TrailRenderer>>& out) {
  if (!at.gameObject()->activeInHierarchy()) return;
  for (auto& component : at.gameObject()->components())
    if (auto* trail = dynamic_cast<engine::TrailRenderer*>(component.get()); trail && trail->IsAlive())
      out.emplace_back(trail);
  for (int i = 0; i < at.childCount(); ++i) CollectActiveTrails(*at.GetChild(i), out);
}

// Kept in the client context and not in a global, so that clients in one process do not switch
// each other's particles.
struct ParticleSpeedChange {
  bool isChangeSpeed = false;
};

}  // namespace

void AnimatorEvent::Awake() { SetEnabled(false); }

void AnimatorEvent::Call(std::int32_t eventId) {
  // Disabling a component does not stop a direct method call, so events that arrive before a
  // script enables it are dropped here.
  if (!enabled()) return;
  Util::CallMethod("aimgr", "Call", {ObjectGuid, static_cast<std::int64_t>(eventId)});
}

void scene_event_1006::Call() {
  if (auto* audio = GetComponent<engine::AudioSource>()) audio->SetEnabled(true);
}

void AnimationIgnoreTimeScale::Awake() {
  _animation = GetComponent<engine::Animation>();
  if (!_animation) engine::Log::Error("AnimationIgnoreTimeScale脚本挂载错误，挂载在了没有 Animation 组件的物体上");
}

void AnimationIgnoreTimeScale::Update() {
  engine::Animation* animation = _animation.get();
  if (!animation) return;
  if (!animation->isPlaying()) {
    // Forgotten once nothing plays, so the next playback is searched for afresh.
    _currentAnimationState = nullptr;
    return;
  }
  // Searches only while no state is held; the first playing one in the list is kept until playback
  // stops.
  if (!_currentAnimationState)
    for (auto& state : animation->states())
      if (animation->IsPlaying(state->name())) {
        // A non-owning pointer: the animation's list holds the state.
        _currentAnimationState = state.get();
        break;
      }
  if (!_currentAnimationState) return;
  _currentAnimationState->SetNormalizedTime(_currentAnimationState->normalizedTime() +
                                            engine::Time::unscaledDeltaTime());
  // Applies the time just set to the pose within this frame.
  animation->Sample();
}

bool& ParticleSystemUnscaledDeltaTime::isChangeSpeed() {
  return engine::ClientContext::Current().Get<ParticleSpeedChange>().isChangeSpeed;
}

void ParticleSystemUnscaledDeltaTime::Awake() { _particleSystem = GetComponent<engine::ParticleSystem>(); }

void ParticleSystemUnscaledDeltaTime::Update() {
  // Read every frame, so a script can switch all the client's hooks at once without visiting them.
  if (!isChangeSpeed()) return;
  if (engine::ParticleSystem* particles = _particleSystem.get())
    particles->Simulate(engine::Time::unscaledDeltaTime(), false, false);
}

void TrailRendererClear::Awake() {
  // Collected once: trails added or activated below the object later are not cleared.
  CollectActiveTrails(transform(), trailRenderers);
  // Destroys this component only; the object stays.
  if (trailRenderers.empty()) engine::GameObject::Destroy(this);
}

void TrailRendererClear::OnEnable() { ClearAll(); }
void TrailRendererClear::OnDisable() { ClearAll(); }
void TrailRendererClear::OnDestroy() { trailRenderers.clear(); }

void TrailRendererClear::ClearAll() {
  for (auto& ref : trailRenderers)
    if (engine::TrailRenderer* trail = ref.get()) trail->Clear();
}

}  // namespace Holmfast
