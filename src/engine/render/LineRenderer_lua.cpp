// Describes LineRenderer to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "engine/render/LineRenderer.h"

namespace engine {

void RegisterLineRenderer(ClassRegistry& registry) {
  auto& l = registry.Class<LineRenderer, Renderer>("LineRenderer", "Engine");
  l.Field("useWorldSpace", &LineRenderer::useWorldSpace);
  l.Field("startWidth", &LineRenderer::startWidth);
  l.Field("endWidth", &LineRenderer::endWidth);
  l.Field("startColor", &LineRenderer::startColor);
  l.Field("endColor", &LineRenderer::endColor);
  l.Property("positionCount", &LineRenderer::positionCount, &LineRenderer::SetPositionCount);
  // Points are Engine.Vector3 values.
  l.Method("SetPosition", &LineRenderer::SetPosition);
  l.Method("GetPosition", &LineRenderer::GetPosition);
}

}  // namespace engine
