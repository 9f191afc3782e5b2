#include "startup/Bindings.h"

#include "engine/ClassRegistry.h"

namespace Holmfast {

void RegisterHostClasses() {
  // The registry runs each registrar once, however often this is called.
  auto& registry = engine::ClassRegistry::Instance();
  for (auto registrar : {&RegisterEngineClasses, &RegisterUtilPlatform, &RegisterAppConst, &RegisterGameManager,
                         &RegisterVersionCfg, &RegisterBuildVersionCfg, &RegisterGlobalPath, &RegisterUtilMd5,
                         &RegisterLuaManager, &RegisterChlxor, &RegisterThreadMgr, &RegisterUtilScript, &RegisterUtilGeneral,
                         &RegisterByteBuffer, &RegisterNetworkManager, &RegisterLuaHelper, &RegisterResourceManager})
    registry.AddRegistrar(registrar);
}

}  // namespace Holmfast
