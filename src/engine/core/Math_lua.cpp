#include "engine/core/Math_lua.h"

#include "engine/core/Math.h"
#include "engine/core/RenderMath.h"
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

  auto& v2 = registry.Class<Vector2>("Vector2", "Engine");
  v2.Constructor([] { return Vector2{}; });
  v2.Constructor([](float x, float y) { return Vector2{x, y}; });
  v2.Field("x", &Vector2::x);
  v2.Field("y", &Vector2::y);

  auto& q = registry.Class<Quaternion>("Quaternion", "Engine");
  q.StaticProperty("identity", [] { return Quaternion::Identity(); });
  q.Static("Euler", [](float x, float y, float z) { return Quaternion::Euler(x, y, z); });
  q.Field("x", &Quaternion::x);
  q.Field("y", &Quaternion::y);
  q.Field("z", &Quaternion::z);
  q.Field("w", &Quaternion::w);
}

}  // namespace engine
