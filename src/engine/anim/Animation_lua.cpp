// Describes Animation and its states to the class registry, for scripts and content.
#include "engine/anim/Animation.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {

// Property is given a getter and, for `time`, `normalizedTime` and the component's `clip`, a
// setter as well, so those writes run through the class's own code. Field is given the data member
// itself.
void RegisterAnimation(ClassRegistry& registry) {
  auto& state = registry.Class<AnimationState>("AnimationState", "Engine");
  state.Property("name", &AnimationState::name);
  state.Property("clip", &AnimationState::clip);
  state.Property("length", &AnimationState::length);
  state.Property("time", &AnimationState::time, &AnimationState::SetTime);
  state.Property("normalizedTime", &AnimationState::normalizedTime, &AnimationState::SetNormalizedTime);
  state.Field("speed", &AnimationState::speed);
  state.Field("weight", &AnimationState::weight);
  state.Field("wrapMode", &AnimationState::wrapMode);
  state.Property("enabled", &AnimationState::enabled);

  auto& a = registry.Class<Animation, Component>("Animation", "Engine");
  a.Property("clip", &Animation::clip, &Animation::SetClip);
  a.Field("playAutomatically", &Animation::playAutomatically);
  a.Field("wrapMode", &Animation::wrapMode);
  a.Property("isPlaying", &Animation::isPlaying);
  // Takes the clip and the name by value and moves them on, so the lambda itself makes no further
  // copy.
  a.Method("AddClip", [](Animation& animation, std::shared_ptr<const AnimationClip> c, std::string name) {
    animation.AddClip(std::move(c), std::move(name));
  });
  a.Method("GetClipCount", &Animation::GetClipCount);
  a.Method("GetState", [](const Animation& animation, const std::string& name) { return animation.GetState(name); });
  // Each form of Play gets its own lambda with a fixed parameter list, under one name. A member
  // pointer would not do in general: it carries no default arguments, and an overloaded name has
  // to be cast to pick one.
  a.Method("Play", [](Animation& animation) { return animation.Play(); });
  a.Method("Play", [](Animation& animation, const std::string& name) { return animation.Play(name); });
  // This form leaves the fade time to CrossFade itself; the next one passes the script's value on.
  a.Method("CrossFade", [](Animation& animation, const std::string& name) { animation.CrossFade(name); });
  a.Method("CrossFade",
           [](Animation& animation, const std::string& name, float fade) { animation.CrossFade(name, fade); });
  a.Method("Stop", [](Animation& animation) { animation.Stop(); });
  a.Method("Stop", [](Animation& animation, const std::string& name) { animation.Stop(name); });
  a.Method("IsPlaying", [](const Animation& animation, const std::string& name) { return animation.IsPlaying(name); });
  a.Method("Sample", &Animation::Sample);
}

}  // namespace engine
