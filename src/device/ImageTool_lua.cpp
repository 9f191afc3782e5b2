#include "device/ImageTool_lua.h"

#include "device/ImageTool.h"
#include "engine/reflect/ClassRegistry.h"

namespace Holmfast {

void RegisterImageTool(engine::ClassRegistry& registry) {
  registry.Class<ImageTool>("ImageTool", "Holmfast").Static("CheckImageReadyOk", &ImageTool::CheckImageReadyOk);
}

}  // namespace Holmfast
