// Describes Vector3 and Quaternion to the class registry, for scripts and content.
#include "engine/core/Math.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {

void RegisterMath(ClassRegistry& registry) {
  // Values: scripts get copies.
  auto& v = registry.Class<Vector3>("Vector3", "Engine");
  v.Constructor([] { return Vector3{}; });
  v.Constructor([](float x, float y, float z) { return Vector3{x, y, z}; });
  v.Field("x", &Vector3::x);
  v.Field("y", &Vector3::y);
  v.Field("z", &Vector3::z);

  auto& q = registry.Class<Quaternion>("Quaternion", "Engine");
  q.StaticProperty("identity", [] { return Quaternion::Identity(); });
  q.Static("Euler", [](float x, float y, float z) { return Quaternion::Euler(x, y, z); });
  q.Field("x", &Quaternion::x);
  q.Field("y", &Quaternion::y);
  q.Field("z", &Quaternion::z);
  q.Field("w", &Quaternion::w);
}

}  // namespace engine
