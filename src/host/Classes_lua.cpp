// Runs the descriptions of src/host's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "host/Classes.h"

namespace Holmfast {

void RegisterUtilPlatform(engine::ClassRegistry& registry);
void RegisterUtilScreen(engine::ClassRegistry& registry);
void RegisterAppConst(engine::ClassRegistry& registry);
void RegisterThreadMgr(engine::ClassRegistry& registry);

void RegisterHostFolderClasses(engine::ClassRegistry& registry) {
  RegisterUtilPlatform(registry);
  RegisterUtilScreen(registry);
  RegisterAppConst(registry);
  RegisterThreadMgr(registry);
}

}  // namespace Holmfast
