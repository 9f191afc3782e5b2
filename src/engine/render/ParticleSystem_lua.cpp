// Describes ParticleSystem to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

// Registers the two enums, then the component with Renderer as its base. Plain settings are
// fields, playback state is readable only, and playback control goes through methods.
void RegisterParticleSystem(ClassRegistry& registry) {
  // The numbers repeat the C++ enum's values, gaps included, and must change together with them.
  registry.Enum<ParticleSystemShapeType>("ParticleSystemShapeType", "Engine", {{"Sphere", 0}, {"Cone", 4}, {"Box", 5}});
  registry.Enum<ParticleSystemSimulationSpace>("ParticleSystemSimulationSpace", "Engine",
                                               {{"Local", 0}, {"World", 1}});

  auto& p = registry.Class<ParticleSystem, Renderer>("ParticleSystem", "Engine");
  p.Field("duration", &ParticleSystem::duration);
  p.Field("loop", &ParticleSystem::loop);
  p.Field("playOnAwake", &ParticleSystem::playOnAwake);
  // Lifetime and speed are copied into a particle when it is emitted, so a change affects later
  // ones only. Size and colour are read while drawing, so changing those also alters particles
  // already in the air.
  p.Field("startLifetime", &ParticleSystem::startLifetime);
  p.Field("startSpeed", &ParticleSystem::startSpeed);
  p.Field("startSize", &ParticleSystem::startSize);
  p.Field("startColor", &ParticleSystem::startColor);
  p.Field("gravityModifier", &ParticleSystem::gravityModifier);
  p.Field("maxParticles", &ParticleSystem::maxParticles);
  p.Field("simulationSpace", &ParticleSystem::simulationSpace);
  p.Field("useUnscaledTime", &ParticleSystem::useUnscaledTime);
  p.Field("emissionRate", &ParticleSystem::emissionRate);
  p.Field("shapeType", &ParticleSystem::shapeType);
  p.Field("shapeRadius", &ParticleSystem::shapeRadius);
  p.Field("shapeAngle", &ParticleSystem::shapeAngle);
  // A new seed takes effect at the next restart, not in the middle of a cycle.
  p.Field("randomSeed", &ParticleSystem::randomSeed);
  p.Property("isPlaying", &ParticleSystem::isPlaying);
  p.Property("isEmitting", &ParticleSystem::isEmitting);
  p.Property("particleCount", &ParticleSystem::particleCount);
  p.Property("time", &ParticleSystem::time);
  // Appends without looking for an existing entry, so adding the same time twice fires both
  // bursts.
  p.Method("AddBurst", [](ParticleSystem& s, float time, int count) { s.bursts.push_back({time, count}); });
  // A lambda has no default arguments to offer, so each argument count is registered separately.
  // The short forms use the C++ defaults and therefore include the children.
  p.Method("Play", [](ParticleSystem& s) { s.Play(); });
  p.Method("Play", [](ParticleSystem& s, bool withChildren) { s.Play(withChildren); });
  p.Method("Stop", [](ParticleSystem& s) { s.Stop(); });
  p.Method("Stop", [](ParticleSystem& s, bool withChildren) { s.Stop(withChildren); });
  p.Method("Clear", [](ParticleSystem& s) { s.Clear(); });
  p.Method("Clear", [](ParticleSystem& s, bool withChildren) { s.Clear(withChildren); });
  // Clears and restarts before advancing. To move a running system forward, a script has to use
  // the three-argument form with restart false.
  p.Method("Simulate", [](ParticleSystem& s, float t) { s.Simulate(t); });
  p.Method("Simulate", [](ParticleSystem& s, float t, bool withChildren) { s.Simulate(t, withChildren); });
  p.Method("Simulate",
           [](ParticleSystem& s, float t, bool withChildren, bool restart) { s.Simulate(t, withChildren, restart); });
}

}  // namespace engine
