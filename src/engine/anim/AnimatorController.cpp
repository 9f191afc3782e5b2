/*
 * Looks up parameters and states by linear search, where the first of equal names wins, and adds
 * states while collecting their clips in the same order.
 */
#include "engine/anim/AnimatorController.h"

namespace engine {

int AnimatorController::FindParameter(std::string_view name) const {
  for (std::size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

AnimatorState& AnimatorController::AddState(std::string name, std::shared_ptr<const AnimationClip> motion,
                                            float speed) {
  // Copied before the move below empties motion; a state without a clip adds nothing here.
  if (motion) clips_.push_back(motion);
  states_.push_back({std::move(name), std::move(motion), speed, {}});
  return states_.back();
}

int AnimatorController::FindState(std::string_view name) const {
  for (std::size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace engine
