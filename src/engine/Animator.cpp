/*
 * Finds clips by name; a result points into the controller's own list.
 */
#include "engine/Animator.h"

namespace engine {

const AnimationClip* Animator::FindClip(std::string_view clipName) const {
  if (!controller_) return nullptr;
  for (const AnimationClip& clip : controller_->animationClips())
    if (clip.name == clipName) return &clip;
  return nullptr;
}

}  // namespace engine
