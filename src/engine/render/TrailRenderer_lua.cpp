// Describes TrailRenderer to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

void RegisterTrailRenderer(ClassRegistry& registry) {
  auto& t = registry.Class<TrailRenderer, Renderer>("TrailRenderer", "Engine");
  // These are bound without setters because LateUpdate and Render read them afresh on each run.
  t.Field("time", &TrailRenderer::time);
  t.Field("minVertexDistance", &TrailRenderer::minVertexDistance);
  t.Field("startWidth", &TrailRenderer::startWidth);
  t.Field("endWidth", &TrailRenderer::endWidth);
  t.Field("startColor", &TrailRenderer::startColor);
  t.Field("endColor", &TrailRenderer::endColor);
  t.Field("emitting", &TrailRenderer::emitting);
  // Bound by its getter alone: the count follows from the points, which change through LateUpdate
  // and Clear.
  t.Property("positionCount", &TrailRenderer::positionCount);
  t.Method("Clear", &TrailRenderer::Clear);
  t.Method("GetPosition", &TrailRenderer::GetPosition);
}

}  // namespace engine
