// Describes ImageTool to the class registry, for scripts.
#include "device/ImageTool.h"
#include "engine/reflect/ClassRegistry.h"

namespace Holmfast {

void RegisterImageTool(engine::ClassRegistry& registry) {
  registry.Class<ImageTool>("ImageTool", "Holmfast").Static("CheckImageReadyOk", &ImageTool::CheckImageReadyOk);
}

}  // namespace Holmfast
