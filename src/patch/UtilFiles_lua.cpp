// Describes Util's clearing of the data directory to the class registry, for scripts.
#include "engine/reflect/ClassRegistry.h"
#include "host/UtilPlatform.h"
#include "patch/UtilFiles.h"

namespace Holmfast {

void RegisterUtilFiles(engine::ClassRegistry& registry) {
  registry.Class<UtilClass>("Util", "Holmfast").Static("deleteTmpFiles", &Util::deleteTmpFiles);
}

}  // namespace Holmfast
