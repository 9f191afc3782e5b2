// Describes the animation and particle hooks to the class registry, for scripts and content.
#include "effects/AnimationHooks.h"
#include "engine/reflect/ClassRegistry.h"

namespace Holmfast {

void RegisterAnimationHooks(engine::ClassRegistry& registry) {
  auto& event = registry.Class<AnimatorEvent, engine::Component>("AnimatorEvent", "Holmfast");
  event.Field("ObjectGuid", &AnimatorEvent::ObjectGuid);
  event.Field("animator", &AnimatorEvent::animator);
  // A script calling this passes the same enabled check as a clip's event.
  event.Method("Call", &AnimatorEvent::Call);

  registry.Class<scene_event_1006, engine::Component>("scene_event_1006", "Holmfast")
      .Method("Call", &scene_event_1006::Call);

  auto& ignore = registry.Class<AnimationIgnoreTimeScale, engine::Component>("AnimationIgnoreTimeScale", "Holmfast");
  // Only the Ref is exposed; _currentAnimationState is a raw pointer that Update finds and drops
  // by itself, so scripts get no access to it.
  ignore.Field("_animation", &AnimationIgnoreTimeScale::_animation);

  auto& particles =
      registry.Class<ParticleSystemUnscaledDeltaTime, engine::Component>("ParticleSystemUnscaledDeltaTime", "Holmfast");
  // Registered through the accessor function, not a variable's address, so each access reaches the
  // flag of the client that is current at that moment.
  particles.StaticField("isChangeSpeed", &ParticleSystemUnscaledDeltaTime::isChangeSpeed);
  particles.Field("_particleSystem", &ParticleSystemUnscaledDeltaTime::_particleSystem);

  auto& trails = registry.Class<TrailRendererClear, engine::Component>("TrailRendererClear", "Holmfast");
  // Given as a getter that builds a new list of the trails still alive on each read; changing that
  // list does not alter which trails the component clears.
  trails.Property("trailRenderers", [](const TrailRendererClear& c) {
    std::vector<engine::TrailRenderer*> live;
    for (auto& ref : c.trailRenderers)
      if (auto* trail = ref.get()) live.push_back(trail);
    return live;
  });
}

}  // namespace Holmfast
