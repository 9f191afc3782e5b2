// Describes AnimationClip and WrapMode to the class registry, for scripts and content.
#include <tuple>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationJson.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {

void RegisterAnimationClip(ClassRegistry& registry) {
  registry.Enum<AnimationWrapMode>("WrapMode", "Engine",
                                   {{"Default", 0}, {"Once", 1}, {"Loop", 2}, {"PingPong", 4}, {"ClampForever", 8}});

  auto& clip = registry.Class<AnimationClip>("AnimationClip", "Engine");
  // The clip of a text in the JSON form and ""; or nil and why not.
  clip.Static("Parse", [](const std::string& text) {
    std::string error;
    std::shared_ptr<AnimationClip> parsed = ParseAnimationClip(text, error);
    return std::tuple(parsed, error);
  });
  clip.Property("name", &AnimationClip::name);
  clip.Property("length", &AnimationClip::length);
  clip.Field("frameRate", &AnimationClip::frameRate);
  clip.Field("wrapMode", &AnimationClip::wrapMode);
  clip.Property("isLooping", &AnimationClip::isLooping);
}

}  // namespace engine
