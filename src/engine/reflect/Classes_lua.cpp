// Runs the descriptions of src/engine/reflect's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "engine/reflect/Classes.h"

namespace engine {

void RegisterClassInfo(ClassRegistry& registry);

void RegisterReflectClasses(ClassRegistry& registry) {
  RegisterClassInfo(registry);
}

}  // namespace engine
