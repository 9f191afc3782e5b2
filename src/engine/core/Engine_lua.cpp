// Describes the frame's Time to the class registry, for scripts.
#include "engine/core/Engine.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {

void RegisterTime(ClassRegistry& registry) {
  auto& t = registry.Class<Time>("Time", "Engine");
  t.StaticProperty("deltaTime", &Time::deltaTime);
  t.StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime);
  t.StaticProperty("time", &Time::time);
  t.StaticProperty("unscaledTime", &Time::unscaledTime);
  t.StaticProperty("realtimeSinceStartup", &Time::realtimeSinceStartup);
  t.StaticProperty("timeScale", &Time::timeScale, &Time::SetTimeScale);
  t.StaticProperty("frameCount", &Time::frameCount);
  t.StaticProperty("fixedDeltaTime", [] { return Engine::Current().fixedDeltaTime(); },
                   [](float step) { Engine::Current().SetFixedDeltaTime(step); });
  // The longest a frame counts for in scaled time.
  t.StaticProperty("maximumDeltaTime", [] { return Engine::Current().maximumDeltaTime; },
                   [](float longest) { Engine::Current().maximumDeltaTime = longest; });
}

}  // namespace engine
