#pragma once
// State-machine animation, as far as the host reads it: an animator on an
// object, driven by a controller that lists the clips its states play.
// Nothing here plays or samples clips; the headless engine only needs to
// answer which clips a controller has and how long they are.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"

namespace engine {

// A clip as the controller references it: its name and length in seconds.
struct AnimationClip {
  std::string name;
  float length = 0;
};

// Shared by every animator that uses it, like any other asset. The clip list
// has one entry per use in the state machine, so one clip may appear more
// than once, in authoring order.
class AnimatorController {
 public:
  AnimatorController() = default;
  explicit AnimatorController(std::string name, std::vector<AnimationClip> clips = {})
      : name_(std::move(name)), clips_(std::move(clips)) {}

  const std::string& name() const { return name_; }
  const std::vector<AnimationClip>& animationClips() const { return clips_; }
  void AddClip(AnimationClip clip) { clips_.push_back(std::move(clip)); }

 private:
  std::string name_;
  std::vector<AnimationClip> clips_;
};

class Animator : public Component {
 public:
  // nullptr until content or code assigns one.
  const std::shared_ptr<const AnimatorController>& runtimeAnimatorController() const { return controller_; }
  void SetRuntimeAnimatorController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
  }

  // The first clip of the controller with exactly this name; nullptr without
  // a controller or such a clip.
  const AnimationClip* FindClip(std::string_view clipName) const;

 private:
  std::shared_ptr<const AnimatorController> controller_;
};

}  // namespace engine
