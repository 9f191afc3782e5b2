// Runs the descriptions of src/debug's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "debug/Classes.h"

namespace Holmfast {

void RegisterProfilerLog(engine::ClassRegistry& registry);
void RegisterDrawFps(engine::ClassRegistry& registry);

void RegisterDebugClasses(engine::ClassRegistry& registry) {
  RegisterProfilerLog(registry);
  RegisterDrawFps(registry);
}

}  // namespace Holmfast
