// Describes Random to the class registry: statics over the current client's generator.
#include "engine/core/Random.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {

void RegisterRandom(ClassRegistry& registry) {
  auto& r = registry.Class<Random>("Random", "Engine");
  r.Static("InitState", [](std::int32_t seed) { Random::Current().InitState(seed); });
  // Two whole numbers pick the whole-number form: Range(1, 7) is a die.
  r.Static("Range", [](int min, int max) { return Random::Current().Range(min, max); });
  r.Static("Range", [](double min, double max) { return Random::Current().Range(min, max); });
  r.StaticProperty("value", [] { return Random::Current().value(); });
  r.StaticProperty("insideUnitCircle", [] { return Random::Current().insideUnitCircle(); });
  r.StaticProperty("insideUnitSphere", [] { return Random::Current().insideUnitSphere(); });
  r.StaticProperty("onUnitSphere", [] { return Random::Current().onUnitSphere(); });
  r.StaticProperty("rotation", [] { return Random::Current().rotation(); });
  r.StaticProperty("rotationUniform", [] { return Random::Current().rotation(); });
  r.Static("ColorHSV", [] { return Random::Current().ColorHSV(); });
}

}  // namespace engine
