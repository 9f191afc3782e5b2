// Describes GameManager to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "patch/VersionCfg.h"
#include "startup/GameManager.h"

namespace Holmfast {

void RegisterGameManager(engine::ClassRegistry& registry) {
  auto& c = registry.Class<GameManager>("GameManager", "Holmfast");
  c.StaticProperty("Instance", [] { return GameManager::Instance().get(); });
  c.StaticField("app_active", &GameManager::app_active);
  c.StaticField("versionCfg", &currentVersionCfg);
  c.Static("IsAndroid64bit", &GameManager::IsAndroid64bit);
  c.Static("LoadVersionForResearchPlatform", &GameManager::LoadVersionForResearchPlatform);
  c.Method("RestoreClient", &GameManager::RestoreClient);
}

}  // namespace Holmfast
