#pragma once
// Legacy animation: clips played by name on an object, each through its
// state (time, speed, wrap mode, weight), with cross-fades between them.
// Advanced in the animation pass with the game's scaled time; the pose is
// written into the objects' transforms and properties before LateUpdate,
// then the events the frame passed are delivered.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"

namespace engine {

class AnimationState {
 public:
  AnimationState(std::string name, std::shared_ptr<const AnimationClip> clip)
      : name_(std::move(name)), clip_(std::move(clip)) {}

  const std::string& name() const { return name_; }
  const std::shared_ptr<const AnimationClip>& clip() const { return clip_; }
  float length() const { return clip_->length(); }
  // Seconds played, counting loops.
  float time() const { return static_cast<float>(time_); }
  void SetTime(float time) { time_ = time; }
  // time / length: 1 is the end of the first pass.
  float normalizedTime() const { return length() > 0 ? static_cast<float>(time_ / length()) : 0; }
  void SetNormalizedTime(float t) { time_ = static_cast<double>(t) * length(); }
  float speed = 1;
  float weight = 1;
  // Default: the clip's, then the Animation's.
  AnimationWrapMode wrapMode = AnimationWrapMode::Default;
  bool enabled() const { return enabled_; }

 private:
  friend class Animation;
  std::string name_;
  std::shared_ptr<const AnimationClip> clip_;
  double time_ = 0;
  bool enabled_ = false;
  bool started_ = false;    // has stepped since it began playing (events at time 0 went)
  float fadeSpeed_ = 0;     // weight a second; 0: not fading
  std::uint64_t order_ = 0;  // when it began playing: later ones blend over earlier ones
  BoundClip bound_;
};

class Animation : public Component {
 public:
  // The clip Play() plays; it is a state of its own name, added when set.
  const std::shared_ptr<const AnimationClip>& clip() const { return clip_; }
  void SetClip(std::shared_ptr<const AnimationClip> clip);
  bool playAutomatically = true;  // play `clip` when the component starts
  AnimationWrapMode wrapMode = AnimationWrapMode::Default;

  // A state named `name` playing `clip`; replaces a state of that name.
  void AddClip(std::shared_ptr<const AnimationClip> clip, std::string name);
  int GetClipCount() const { return static_cast<int>(states_.size()); }
  AnimationState* GetState(std::string_view name) const;
  // In the order added.
  const std::vector<std::unique_ptr<AnimationState>>& states() const { return states_; }

  // Plays the state from its start, stopping the others; false without one.
  bool Play();
  bool Play(std::string_view name);
  // Fades the state in over `fadeLength` seconds (from its start unless it
  // is playing) and every other one out; they stop once faded.
  void CrossFade(std::string_view name, float fadeLength = 0.3f);
  void Stop();
  void Stop(std::string_view name);
  bool IsPlaying(std::string_view name) const;
  bool isPlaying() const;
  // Writes the pose of the playing states at their current times now,
  // without advancing them or calling events.
  void Sample();

 protected:
  void Start() override;
  void AnimationUpdate() override;

 private:
  void Begin(AnimationState& state);
  AnimationWrapMode WrapOf(const AnimationState& state) const;

  std::shared_ptr<const AnimationClip> clip_;
  std::vector<std::unique_ptr<AnimationState>> states_;
  std::vector<AnimationState*> playing_;  // by order, reused each frame
  std::uint64_t nextOrder_ = 1;
  AnimationEventQueue events_;
};

}  // namespace engine
