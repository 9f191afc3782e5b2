// Runs the descriptions of src/patch's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "patch/Classes.h"

namespace Holmfast {

void RegisterVersionCfg(engine::ClassRegistry& registry);
void RegisterBuildVersionCfg(engine::ClassRegistry& registry);
void RegisterGameBuildCfg(engine::ClassRegistry& registry);
void RegisterGlobalPath(engine::ClassRegistry& registry);
void RegisterUtilMd5(engine::ClassRegistry& registry);
void RegisterUtilFiles(engine::ClassRegistry& registry);
void RegisterDownLoadMgr(engine::ClassRegistry& registry);
void RegisterZipInterface(engine::ClassRegistry& registry);

void RegisterPatchClasses(engine::ClassRegistry& registry) {
  RegisterVersionCfg(registry);
  RegisterBuildVersionCfg(registry);
  RegisterGameBuildCfg(registry);
  RegisterGlobalPath(registry);
  RegisterUtilMd5(registry);
  RegisterUtilFiles(registry);
  RegisterDownLoadMgr(registry);
  RegisterZipInterface(registry);
}

}  // namespace Holmfast
