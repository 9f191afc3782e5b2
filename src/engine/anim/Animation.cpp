/*
 * Plays named clip states on an object and blends them when several run at once. Play and
 * CrossFade switch states on through Begin, which binds the clip to the objects it moves. Each
 * AnimationUpdate then advances times and fades, collects the events passed, writes the pose
 * through Sample, switches off finished states and delivers the events last. Sample also fills
 * playing_, which the stopping step reads.
 */
#include "engine/anim/Animation.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

void Animation::SetClip(std::shared_ptr<const AnimationClip> clip) {
  clip_ = std::move(clip);
  if (clip_ && !GetState(clip_->name())) AddClip(clip_, clip_->name());
}

void Animation::AddClip(std::shared_ptr<const AnimationClip> clip, std::string name) {
  if (!clip) return;
  // The name is copied here, not moved, because the search below still compares against it.
  // Replacing a state destroys the old one, so pointers from GetState to it end there.
  auto state = std::make_unique<AnimationState>(name, std::move(clip));
  for (auto& existing : states_)
    if (existing->name() == name) {
      existing = std::move(state);
      return;
    }
  states_.push_back(std::move(state));
}

AnimationState* Animation::GetState(std::string_view name) const {
  for (const auto& state : states_)
    if (state->name() == name) return state.get();
  return nullptr;
}

// Clearing started_ lets events at time 0 fire on the first step, and a fresh order_ puts this
// state on top of those already playing.
void Animation::Begin(AnimationState& state) {
  state.time_ = 0;
  state.enabled_ = true;
  state.started_ = false;
  state.weight = 1;
  state.fadeSpeed_ = 0;
  state.order_ = nextOrder_++;
  state.bound_.Bind(*state.clip_, *gameObject());
}

bool Animation::Play() { return clip_ && Play(clip_->name()); }

bool Animation::Play(std::string_view name) {
  AnimationState* state = GetState(name);
  if (!state) return false;
  for (auto& other : states_) other->enabled_ = false;
  Begin(*state);
  return true;
}

void Animation::CrossFade(std::string_view name, float fadeLength) {
  AnimationState* state = GetState(name);
  if (!state) return;
  if (fadeLength <= 0) {
    Play(name);
    return;
  }
  // A state still playing keeps its time and weight and only turns its fade around. A new one
  // starts at weight 0: with fadeLength 0.5 the speed is 2 a second, so it reaches 0.5 after a
  // quarter of a second.
  if (!state->enabled_) {
    Begin(*state);
    state->weight = 0;
  }
  state->fadeSpeed_ = 1 / fadeLength;
  for (auto& other : states_)
    if (other.get() != state && other->enabled_) other->fadeSpeed_ = -1 / fadeLength;
}

void Animation::Stop() {
  for (auto& state : states_) {
    state->enabled_ = false;
    state->time_ = 0;
  }
}

void Animation::Stop(std::string_view name) {
  if (AnimationState* state = GetState(name)) {
    state->enabled_ = false;
    state->time_ = 0;
  }
}

bool Animation::IsPlaying(std::string_view name) const {
  const AnimationState* state = GetState(name);
  return state && state->enabled_;
}

bool Animation::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->enabled_; });
}

// The first mode that is not Default wins: the state's, the clip's, then the component's. ClipTime
// and Collect rely on never being given Default.
AnimationWrapMode Animation::WrapOf(const AnimationState& state) const {
  for (AnimationWrapMode mode : {state.wrapMode, state.clip_->wrapMode, wrapMode})
    if (mode != AnimationWrapMode::Default) return mode;
  return AnimationWrapMode::Once;
}

void Animation::Start() {
  if (playAutomatically && !isPlaying()) Play();
}

void Animation::Sample() {
  playing_.clear();
  for (auto& state : states_)
    if (state->enabled_) playing_.push_back(state.get());
  std::sort(playing_.begin(), playing_.end(), [](auto* a, auto* b) { return a->order_ < b->order_; });
  bool first = true;
  for (AnimationState* state : playing_) {
    // The oldest state is written at full weight as the base. Otherwise it would blend with the
    // pose left from the last frame.
    state->bound_.Apply(ClipTime(state->length(), WrapOf(*state), state->time_), first ? 1 : state->weight);
    first = false;
  }
}

void Animation::AnimationUpdate() {
  const float dt = Time::deltaTime();
  for (auto& owned : states_) {
    AnimationState& state = *owned;
    if (!state.enabled_) continue;
    const double from = state.time_;
    // The time is not wrapped at the clip's end; ClipTime and Collect derive the pass from the
    // running total. A negative speed stops at 0.
    state.time_ = std::max(0.0, state.time_ + static_cast<double>(dt) * state.speed);
    events_.Collect(state.clip_, WrapOf(state), from, state.time_, !state.started_);
    state.started_ = true;
    if (state.fadeSpeed_ != 0) {
      state.weight = std::clamp(state.weight + state.fadeSpeed_ * dt, 0.0f, 1.0f);
      if (state.weight == 1) state.fadeSpeed_ = 0;
    }
  }
  Sample();
  // After the pose: a state that played once to its end, or faded out, stops.
  for (AnimationState* state : playing_) {
    const bool ended = WrapOf(*state) == AnimationWrapMode::Once && state->time_ >= state->length();
    if (ended || (state->fadeSpeed_ < 0 && state->weight <= 0)) {
      state->enabled_ = false;
      state->time_ = 0;
    }
  }
  // No loop over states_ or playing_ is running any more, so a called function may play, stop or
  // add clips.
  events_.Deliver(*gameObject());
}

}  // namespace engine
