// Runs the descriptions of src/debug's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "debug/Classes.h"

namespace Holmfast {

#ifdef HOLMFAST_DEBUG_CONSOLE
void RegisterProfilerLog(engine::ClassRegistry& registry);
#endif
void RegisterDrawFps(engine::ClassRegistry& registry);

void RegisterDebugClasses(engine::ClassRegistry& registry) {
  // A client built without the console does not know its class.
#ifdef HOLMFAST_DEBUG_CONSOLE
  RegisterProfilerLog(registry);
#endif
  RegisterDrawFps(registry);
}

}  // namespace Holmfast
