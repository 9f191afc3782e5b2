// Runs the descriptions of src/net's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "net/Classes.h"

namespace Holmfast {

void RegisterByteBuffer(engine::ClassRegistry& registry);
void RegisterNetworkManager(engine::ClassRegistry& registry);

void RegisterNetClasses(engine::ClassRegistry& registry) {
  RegisterByteBuffer(registry);
  RegisterNetworkManager(registry);
}

}  // namespace Holmfast
