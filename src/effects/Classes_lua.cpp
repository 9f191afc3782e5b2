// Runs the descriptions of src/effects's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "effects/Classes.h"

namespace Holmfast {

void RegisterImageEffectBase(engine::ClassRegistry& registry);
void RegisterImageEffects(engine::ClassRegistry& registry);
void RegisterFlash(engine::ClassRegistry& registry);
void RegisterSceneMotion(engine::ClassRegistry& registry);
void RegisterAfterimages(engine::ClassRegistry& registry);
void RegisterLightingChain(engine::ClassRegistry& registry);
void RegisterAnimationHooks(engine::ClassRegistry& registry);
void RegisterSceneMarkers(engine::ClassRegistry& registry);
void RegisterModelHelper(engine::ClassRegistry& registry);
void RegisterVideoPlay(engine::ClassRegistry& registry);

void RegisterEffectsClasses(engine::ClassRegistry& registry) {
  RegisterImageEffectBase(registry);
  RegisterImageEffects(registry);
  RegisterFlash(registry);
  RegisterSceneMotion(registry);
  RegisterAfterimages(registry);
  RegisterLightingChain(registry);
  RegisterAnimationHooks(registry);
  RegisterSceneMarkers(registry);
  RegisterModelHelper(registry);
  RegisterVideoPlay(registry);
}

}  // namespace Holmfast
