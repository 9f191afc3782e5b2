// Runs the descriptions of src/engine/gui's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "engine/gui/Classes.h"

namespace engine {

void RegisterGUISkin(ClassRegistry& registry);

void RegisterGuiClasses(ClassRegistry& registry) {
  RegisterGUISkin(registry);
}

}  // namespace engine
