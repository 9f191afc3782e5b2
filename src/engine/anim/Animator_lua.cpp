// Describes Animator and AnimatorStateInfo to the class registry, for scripts and content.
#include "engine/anim/Animator.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {

// Two classes are described: the state info with getters alone, and Animator with a mixture of
// accessors, a plain field and lambdas that forward to its methods.
void RegisterAnimator(ClassRegistry& registry) {
  // A value: what a script reads is a copy taken when it asked.
  auto& info = registry.Class<AnimatorStateInfo>("AnimatorStateInfo", "Engine");
  info.Method("IsName", [](const AnimatorStateInfo& i, const std::string& name) { return i.IsName(name); });
  info.Property("normalizedTime", &AnimatorStateInfo::normalizedTime);
  info.Property("length", &AnimatorStateInfo::length);
  info.Property("speed", &AnimatorStateInfo::speed);
  info.Property("loop", &AnimatorStateInfo::loop);

  auto& a = registry.Class<Animator>("Animator", "Engine").Base<Component>();
  // Assigning this from a script runs SetRuntimeAnimatorController, whereas speed below is bound
  // as a data member, so writing it runs no code of Animator.
  a.Property("runtimeAnimatorController", &Animator::runtimeAnimatorController,
             &Animator::SetRuntimeAnimatorController);
  a.Field("speed", &Animator::speed);
  // One overload for each number of arguments: a member pointer carries no default arguments, so
  // each lambda passes on what the script gave and leaves the rest to Animator::Play.
  a.Method("Play", [](Animator& animator, const std::string& state) { animator.Play(state); });
  a.Method("Play", [](Animator& animator, const std::string& state, int layer) { animator.Play(state, layer); });
  a.Method("Play", [](Animator& animator, const std::string& state, int layer, float normalizedTime) {
    animator.Play(state, layer, normalizedTime);
  });
  // The setters' lambdas return nothing, and the getters' take a const Animator, so reading a
  // parameter cannot go through a method that changes the animator.
  a.Method("SetBool", [](Animator& animator, const std::string& name, bool v) { animator.SetBool(name, v); });
  a.Method("GetBool", [](const Animator& animator, const std::string& name) { return animator.GetBool(name); });
  a.Method("SetInteger", [](Animator& animator, const std::string& name, int v) { animator.SetInteger(name, v); });
  a.Method("GetInteger", [](const Animator& animator, const std::string& name) { return animator.GetInteger(name); });
  a.Method("SetFloat", [](Animator& animator, const std::string& name, float v) { animator.SetFloat(name, v); });
  a.Method("GetFloat", [](const Animator& animator, const std::string& name) { return animator.GetFloat(name); });
  a.Method("SetTrigger", [](Animator& animator, const std::string& name) { animator.SetTrigger(name); });
  a.Method("ResetTrigger", [](Animator& animator, const std::string& name) { animator.ResetTrigger(name); });
  // Bound by member pointer, so the signature the registry sees is the method's full one, without
  // any default argument.
  a.Method("GetCurrentAnimatorStateInfo", &Animator::GetCurrentAnimatorStateInfo);
  a.Method("IsInTransition", &Animator::IsInTransition);
}

}  // namespace engine
