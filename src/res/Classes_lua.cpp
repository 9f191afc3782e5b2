// Runs the descriptions of src/res's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "res/Classes.h"

namespace Holmfast {

void RegisterResourceManager(engine::ClassRegistry& registry);
void RegisterUtilRes(engine::ClassRegistry& registry);

void RegisterResClasses(engine::ClassRegistry& registry) {
  RegisterResourceManager(registry);
  RegisterUtilRes(registry);
}

}  // namespace Holmfast
