/*
 * Runs a controller's state machine on the object, one step per call of Evaluate. `current_` is
 * the state playing; `next_` is the destination of a cross-fade and counts only while
 * `inTransition_` is set. An index of -1 in `current_` means that no state is entered yet, which
 * the next Evaluate does. `values_` runs parallel to the controller's parameters, so one index
 * serves both.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {
namespace {

// A clip that does not loop is played as ClampForever whatever its own mode, so the state holds
// its end until a transition leaves it.
AnimationWrapMode WrapOf(const AnimatorState& state) {
  return state.motion && state.motion->isLooping() ? state.motion->wrapMode : AnimationWrapMode::ClampForever;
}

// A state without a clip, or with an empty one, counts as a second long.
double LengthOf(const AnimatorState& state) {
  // Keeps NormalizedTime from dividing by zero and lets exit times work without a clip: at speed 1
  // an exit time of 0.75 is reached after 0.75 seconds.
  return state.motion && state.motion->length() > 0 ? state.motion->length() : 1.0;
}

}  // namespace

bool AnimatorStateInfo::IsName(std::string_view stateName) const {
  constexpr std::string_view layer = "Base Layer.";
  return stateName == name || (stateName.starts_with(layer) && stateName.substr(layer.size()) == name);
}

void Animator::SetRuntimeAnimatorController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  values_.clear();
  if (controller_)
    for (const auto& p : controller_->parameters()) values_.push_back(p.defaultValue);
  // Entered at the next step, when the object's children are all there to bind.
  current_.state = next_.state = -1;
  inTransition_ = false;
}

const AnimationClip* Animator::FindClip(std::string_view clipName) const {
  if (!controller_) return nullptr;
  for (const auto& clip : controller_->animationClips())
    if (clip->name() == clipName) return clip.get();
  return nullptr;
}

int Animator::IndexOf(std::string_view name) const {
  // Parameters added to the controller after it was assigned have no value here.
  const int index = controller_ ? controller_->FindParameter(name) : -1;
  return index >= 0 && static_cast<std::size_t>(index) < values_.size() ? index : -1;
}

void Animator::Set(std::string_view name, double value) {
  if (const int index = IndexOf(name); index >= 0) values_[index] = value;
}

double Animator::Get(std::string_view name) const {
  const int index = IndexOf(name);
  return index >= 0 ? values_[index] : 0;
}

// Needs a controller and a valid index. The clip is bound to the object once per entry, not each
// frame. Clearing `started` lets the next Advance tell Collect that this is the first step in the
// state.
void Animator::Enter(Playing& playing, int state, double time) {
  playing.state = state;
  playing.time = time;
  playing.started = false;
  const AnimatorState& s = controller_->states()[state];
  if (s.motion)
    playing.bound.Bind(*s.motion, *gameObject());
  else
    playing.bound = {};
}

void Animator::Play(std::string_view stateName, int /*layer*/, float normalizedTime) {
  const int state = controller_ ? controller_->FindState(stateName) : -1;
  if (state < 0) return;
  inTransition_ = false;
  // From passes to seconds: 0.5 in a clip of 4 seconds enters at 2. No pose is written until the
  // next Evaluate.
  Enter(current_, state, normalizedTime * LengthOf(controller_->states()[state]));
}

float Animator::NormalizedTime(const Playing& playing) const {
  return static_cast<float>(playing.time / LengthOf(controller_->states()[playing.state]));
}

void Animator::Advance(Playing& playing, float dt) {
  const AnimatorState& state = controller_->states()[playing.state];
  const double from = playing.time;
  // A negative speed runs backwards and stops at the start: 0.1 with a step of -0.5 gives 0. There
  // is no upper limit, so the time goes on counting past the clip's length.
  playing.time = std::max(0.0, playing.time + static_cast<double>(dt) * state.speed);
  if (state.motion) events_.Collect(state.motion, WrapOf(state), from, playing.time, !playing.started);
  playing.started = true;
}

bool Animator::Holds(const AnimatorCondition& condition) const {
  const int index = IndexOf(condition.parameter);
  // An unknown parameter fails every mode, IfNot and NotEqual too.
  if (index < 0) return false;
  const double v = values_[index];
  switch (condition.mode) {
    case AnimatorConditionMode::If: return v != 0;
    case AnimatorConditionMode::IfNot: return v == 0;
    case AnimatorConditionMode::Greater: return v > condition.threshold;
    case AnimatorConditionMode::Less: return v < condition.threshold;
    case AnimatorConditionMode::Equals: return v == condition.threshold;
    case AnimatorConditionMode::NotEqual: return v != condition.threshold;
  }
  return false;
}

bool Animator::Due(const AnimatorStateTransition& transition) const {
  // With neither conditions nor an exit time it would be due at once, so it is never taken. With
  // an exit time alone, all_of over no conditions is true and the time decides.
  if (transition.conditions.empty() && !transition.hasExitTime) return false;
  if (transition.hasExitTime && NormalizedTime(current_) < transition.exitTime) return false;
  return std::all_of(transition.conditions.begin(), transition.conditions.end(),
                     [&](const AnimatorCondition& c) { return Holds(c); });
}

const AnimatorStateTransition* Animator::DueTransition() const {
  // From any state, but not into the one playing: that would restart it every frame.
  const std::string& current = controller_->states()[current_.state].name;
  // Transitions from any state go before the state's own; within each list the first one due wins.
  for (const auto& t : controller_->anyStateTransitions())
    if (t.destination != current && Due(t)) return &t;
  for (const auto& t : controller_->states()[current_.state].transitions)
    if (Due(t)) return &t;
  return nullptr;
}

void Animator::Take(const AnimatorStateTransition& transition) {
  const int destination = controller_->FindState(transition.destination);
  if (destination < 0) return;
  // Only the triggers this transition tests are used up; bools and numbers stay set. An unknown
  // destination has returned above and uses up none.
  for (const AnimatorCondition& c : transition.conditions) {
    const int index = IndexOf(c.parameter);
    if (index >= 0 && controller_->parameters()[index].type == AnimatorControllerParameterType::Trigger) values_[index] = 0;
  }
  // Changes state at once, and so keeps `transitionDuration_` above 0 where Evaluate divides by
  // it.
  if (transition.duration <= 0) {
    Enter(current_, destination, 0);
    return;
  }
  Enter(next_, destination, 0);
  inTransition_ = true;
  transitionElapsed_ = 0;
  transitionDuration_ = transition.duration;
}

void Animator::AnimationUpdate() { Evaluate(Time::deltaTime()); }

void Animator::Evaluate(float deltaTime) {
  if (!controller_ || controller_->states().empty()) return;
  if (current_.state < 0) Enter(current_, 0, 0);
  const float dt = deltaTime * speed;
  Advance(current_, dt);
  if (inTransition_) {
    Advance(next_, dt);
    // Scaled by the animator's speed but not by a state's. With a duration of 0.25 and steps of
    // 0.1 the next state weighs 0.4, then 0.8, and at 0.3 it becomes the current one, keeping the
    // time it has run.
    transitionElapsed_ += dt;
    if (transitionElapsed_ >= transitionDuration_) {
      // Swapped rather than moved, so both keep their storage for the next transition.
      std::swap(current_, next_);
      inTransition_ = false;
    }
  }

  auto apply = [&](const Playing& playing, float weight) {
    const AnimatorState& state = controller_->states()[playing.state];
    if (state.motion) playing.bound.Apply(ClipTime(state.motion->length(), WrapOf(state), playing.time), weight);
  };
  // The order matters: the current state is laid down at full weight, then the next one is blended
  // over it.
  apply(current_, 1);
  if (inTransition_) apply(next_, transitionElapsed_ / transitionDuration_);
  // After the pose, so that a state left at once still showed where it ended;
  // the state entered at once shows its start.
  if (const AnimatorStateTransition* transition = inTransition_ ? nullptr : DueTransition()) {
    Take(*transition);
    if (!inTransition_) apply(current_, 1);
  }
  // Last, so that an event handler that calls Play changes the state only after this step is done
  // with it.
  events_.Deliver(*gameObject());
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int /*layer*/) const {
  AnimatorStateInfo info;
  if (!controller_ || controller_->states().empty()) return info;
  // Before the first step this reports state 0 at time 0, the one Evaluate will enter. During a
  // transition it is the state being left, until the swap.
  const int index = current_.state < 0 ? 0 : current_.state;
  const AnimatorState& state = controller_->states()[index];
  info.name = state.name;
  info.normalizedTime = current_.state < 0 ? 0 : NormalizedTime(current_);
  info.length = state.motion ? state.motion->length() : 0;
  info.speed = state.speed;
  info.loop = state.motion && state.motion->isLooping();
  return info;
}

}  // namespace engine
