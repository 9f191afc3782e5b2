// Runs the descriptions of src/engine/device's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "engine/device/Classes.h"

namespace engine {

void RegisterJavaBridge(ClassRegistry& registry);

void RegisterDeviceClasses(ClassRegistry& registry) {
  RegisterJavaBridge(registry);
}

}  // namespace engine
