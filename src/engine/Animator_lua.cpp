/*
 * Registers Animator under Component, with no members of its own.
 */
#include "engine/Animator_lua.h"

#include "engine/Animator.h"
#include "engine/ClassRegistry.h"

namespace engine {

void RegisterAnimator(ClassRegistry& registry) { registry.Class<Animator>("Animator", "Engine").Base<Component>(); }

}  // namespace engine
