// Runs the descriptions of src/startup's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "startup/Classes.h"

namespace Holmfast {

void RegisterGameManager(engine::ClassRegistry& registry);
void RegisterLuaHelper(engine::ClassRegistry& registry);

void RegisterStartupClasses(engine::ClassRegistry& registry) {
  RegisterGameManager(registry);
  RegisterLuaHelper(registry);
}

}  // namespace Holmfast
