// Runs the descriptions of src/engine/anim's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "engine/anim/Classes.h"

namespace engine {

void RegisterAnimatorController(ClassRegistry& registry);
void RegisterAnimator(ClassRegistry& registry);
void RegisterAnimationClip(ClassRegistry& registry);
void RegisterAnimation(ClassRegistry& registry);
void RegisterModel(ClassRegistry& registry);

void RegisterAnimClasses(ClassRegistry& registry) {
  RegisterAnimatorController(registry);
  RegisterAnimator(registry);
  RegisterAnimationClip(registry);
  RegisterAnimation(registry);
  RegisterModel(registry);
}

}  // namespace engine
