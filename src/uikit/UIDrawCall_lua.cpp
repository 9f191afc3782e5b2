// Describes UIDrawCall to the class registry, for scripts.
#include "engine/reflect/ClassRegistry.h"
#include "uikit/UIDrawCall.h"

namespace uikit {

void RegisterUIDrawCall(engine::ClassRegistry& registry) {
  // Read-only: a draw call is the panel's to build.
  auto& drawCall = registry.Class<UIDrawCall>("UIDrawCall");
  drawCall.Property("renderQueue", &UIDrawCall::renderQueue);
  drawCall.Property("depthStart", &UIDrawCall::depthStart);
  drawCall.Property("depthEnd", &UIDrawCall::depthEnd);
  drawCall.Property("quadCount", &UIDrawCall::quadCount);
  drawCall.Property("material", &UIDrawCall::material);
}

}  // namespace uikit
