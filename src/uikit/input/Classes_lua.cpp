// Runs the descriptions of src/uikit/input's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "uikit/input/Classes.h"

namespace uikit {

void RegisterUICamera(engine::ClassRegistry& registry);
void RegisterUICollider(engine::ClassRegistry& registry);
void RegisterUIEventListener(engine::ClassRegistry& registry);
void RegisterUIButton(engine::ClassRegistry& registry);

void RegisterInputClasses(engine::ClassRegistry& registry) {
  RegisterUICamera(registry);
  RegisterUICollider(registry);
  RegisterUIEventListener(registry);
  RegisterUIButton(registry);
}

}  // namespace uikit
