// Describes ResourceManager to the class registry, for scripts and content.
#include <stdexcept>

#include "engine/reflect/ClassRegistry.h"
#include "res/ResourceManager.h"

namespace Holmfast {

void RegisterResourceManager(engine::ClassRegistry& registry) {
  auto& c = registry.Class<ResourceManager>("ResourceManager", "Holmfast");
  // The strings are the scripts' side of the contract: a C++ method can be renamed freely as long
  // as its string here stays.
  c.Method("initialize", &ResourceManager::initialize);
  c.Method("LoadRes", &ResourceManager::LoadRes);
  c.Method("LoadResEx", &ResourceManager::LoadResEx);
  c.Method("UnLoadRes", &ResourceManager::UnLoadRes);
  c.Method("GetIsDependTexture", &ResourceManager::GetIsDependTexture);
  c.Method("LoadScene", &ResourceManager::LoadScene);
  // Scripts switch the reports on and off but never read the switch.
  c.Property(
      "statistics", [](const ResourceManager&) -> bool { throw std::logic_error("write-only"); },
      &ResourceManager::set_statistics);
}

}  // namespace Holmfast
