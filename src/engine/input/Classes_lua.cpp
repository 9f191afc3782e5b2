// Runs the descriptions of src/engine/input's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "engine/input/Classes.h"

namespace engine {

void RegisterInput(ClassRegistry& registry);
void RegisterTouchScreenKeyboard(ClassRegistry& registry);

void RegisterInputClasses(ClassRegistry& registry) {
  RegisterInput(registry);
  RegisterTouchScreenKeyboard(registry);
}

}  // namespace engine
