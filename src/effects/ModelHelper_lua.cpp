// Describes ModelHelper to the class registry, for scripts and content.
#include "effects/ModelHelper.h"
#include "engine/reflect/ClassRegistry.h"

namespace Holmfast {

void RegisterModelHelper(engine::ClassRegistry& registry) {
  auto& c = registry.Class<ModelHelper>("ModelHelper", "Holmfast");
  c.Static("BuildModel", &ModelHelper::BuildModel);
  c.Static("AddSkinnedMeshRendererToChild", &ModelHelper::AddSkinnedMeshRendererToChild);
}

}  // namespace Holmfast
