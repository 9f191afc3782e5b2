// Runs the descriptions of src/device's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "device/Classes.h"

namespace Holmfast {

void RegisterJavaHelper(engine::ClassRegistry& registry);
void RegisterSdkTools(engine::ClassRegistry& registry);
void RegisterUtil_System(engine::ClassRegistry& registry);
void RegisterBuglyUtil(engine::ClassRegistry& registry);
void RegisterDeviceID(engine::ClassRegistry& registry);
void RegisterUtilDevice(engine::ClassRegistry& registry);
void RegisterQUON_US_SDK(engine::ClassRegistry& registry);
void RegisterImageTool(engine::ClassRegistry& registry);
void RegisterScreenShotManager(engine::ClassRegistry& registry);

void RegisterDeviceClasses(engine::ClassRegistry& registry) {
  RegisterJavaHelper(registry);
  RegisterSdkTools(registry);
  RegisterUtil_System(registry);
  RegisterBuglyUtil(registry);
  RegisterDeviceID(registry);
  RegisterUtilDevice(registry);
  RegisterQUON_US_SDK(registry);
  RegisterImageTool(registry);
  RegisterScreenShotManager(registry);
}

}  // namespace Holmfast
