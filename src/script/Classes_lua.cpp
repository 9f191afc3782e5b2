// Runs the descriptions of src/script's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "script/Classes.h"

namespace Holmfast {

void RegisterLuaManager(engine::ClassRegistry& registry);
void RegisterUtilBridge(engine::ClassRegistry& registry);
void RegisterUtilInvoke(engine::ClassRegistry& registry);
void RegisterUtilHttp(engine::ClassRegistry& registry);
void RegisterUtilGeneral(engine::ClassRegistry& registry);
void RegisterGameTimer(engine::ClassRegistry& registry);

void RegisterScriptClasses(engine::ClassRegistry& registry) {
  RegisterLuaManager(registry);
  RegisterUtilBridge(registry);
  RegisterUtilInvoke(registry);
  RegisterUtilHttp(registry);
  RegisterUtilGeneral(registry);
  RegisterGameTimer(registry);
}

}  // namespace Holmfast
