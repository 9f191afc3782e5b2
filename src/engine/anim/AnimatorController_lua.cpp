// Describes AnimatorController to the class registry, for scripts and content.
#include <tuple>

#include "engine/anim/AnimationJson.h"
#include "engine/anim/AnimatorController.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {

void RegisterAnimatorController(ClassRegistry& registry) {
  auto& controller = registry.Class<AnimatorController>("AnimatorController", "Engine");
  // A controller whose states name clips of its own; nil and why not otherwise.
  controller.Static("Parse", [](const std::string& text) {
    std::string error;
    std::shared_ptr<AnimatorController> parsed = ParseAnimatorController(text, error);
    return std::tuple(parsed, error);
  });
  controller.Property("name", &AnimatorController::name);
  controller.Property("animationClips", &AnimatorController::animationClips);
}

}  // namespace engine
