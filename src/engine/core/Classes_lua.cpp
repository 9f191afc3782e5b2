// Runs the descriptions of src/engine/core's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "engine/core/Classes.h"

namespace engine {

void RegisterMath(ClassRegistry& registry);
void RegisterRenderMath(ClassRegistry& registry);
void RegisterGameObject(ClassRegistry& registry);
void RegisterComponent(ClassRegistry& registry);
void RegisterApplication(ClassRegistry& registry);
void RegisterTime(ClassRegistry& registry);
void RegisterLayerMask(ClassRegistry& registry);
void RegisterRandom(ClassRegistry& registry);

void RegisterCoreClasses(ClassRegistry& registry) {
  RegisterMath(registry);
  RegisterRenderMath(registry);
  RegisterGameObject(registry);
  RegisterComponent(registry);
  RegisterApplication(registry);
  RegisterTime(registry);
  RegisterLayerMask(registry);
  RegisterRandom(registry);
}

}  // namespace engine
