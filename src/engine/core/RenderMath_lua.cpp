// Describes Vector2, Vector4 and Color to the class registry, for scripts and content.
#include "engine/core/RenderMath.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {

void RegisterRenderMath(ClassRegistry& registry) {
  // Values, copied whenever they pass between script and host.
  auto& v2 = registry.Class<Vector2>("Vector2", "Engine");
  v2.Constructor([] { return Vector2{}; });
  v2.Constructor([](float x, float y) { return Vector2{x, y}; });
  v2.Field("x", &Vector2::x);
  v2.Field("y", &Vector2::y);

  auto& color = registry.Class<Color>("Color", "Engine");
  color.Constructor([](float r, float g, float b) { return Color{r, g, b, 1}; });
  color.Constructor([](float r, float g, float b, float a) { return Color{r, g, b, a}; });
  color.Field("r", &Color::r);
  color.Field("g", &Color::g);
  color.Field("b", &Color::b);
  color.Field("a", &Color::a);

  auto& vector = registry.Class<Vector4>("Vector4", "Engine");
  vector.Constructor([](float x, float y, float z, float w) { return Vector4{x, y, z, w}; });
  vector.Field("x", &Vector4::x);
  vector.Field("y", &Vector4::y);
  vector.Field("z", &Vector4::z);
  vector.Field("w", &Vector4::w);
}

}  // namespace engine
