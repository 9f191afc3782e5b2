#include "engine/ClassRegistry.h"
#include "res/ResourceManager.h"
#include "startup/Bindings.h"

namespace Holmfast {

void RegisterResourceManager(engine::ClassRegistry& registry) {
  registry.Class<ResourceManager>("ResourceManager", "Holmfast");
}

}  // namespace Holmfast
