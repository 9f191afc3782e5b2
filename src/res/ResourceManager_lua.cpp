#include "res/ResourceManager_lua.h"

#include "engine/ClassRegistry.h"
#include "res/ResourceManager.h"

namespace Holmfast {

void RegisterResourceManager(engine::ClassRegistry& registry) {
  registry.Class<ResourceManager>("ResourceManager", "Holmfast");
}

}  // namespace Holmfast
