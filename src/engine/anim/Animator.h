#pragma once
// State-machine animation: an animator runs its controller's state machine
// on its object. Scripts drive it through parameters (bools, ints, floats,
// triggers) and Play; it advances in the animation pass with the game's
// scaled time times `speed`, takes the first transition that is due,
// cross-fades into its destination, writes the pose of the state (and,
// during a transition, of the next one blended over it) before LateUpdate,
// then delivers the events the frame passed. A disabled animator holds its
// pose.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"

namespace engine {

struct AnimatorStateInfo {
  std::string name;
  // Counting loops: 2.5 is half way through the third pass.
  float normalizedTime = 0;
  float length = 0;  // of its clip, in seconds
  float speed = 1;
  bool loop = false;
  // The state's name, alone or under the layer's ("Base Layer.run").
  bool IsName(std::string_view stateName) const;
};

class Animator : public Component {
 public:
  // nullptr until content or code assigns one. Assigning one starts its
  // first state and sets every parameter to its default.
  const std::shared_ptr<const AnimatorController>& runtimeAnimatorController() const { return controller_; }
  void SetRuntimeAnimatorController(std::shared_ptr<const AnimatorController> controller);

  // The first clip of the controller with exactly this name; nullptr without
  // a controller or such a clip.
  const AnimationClip* FindClip(std::string_view clipName) const;

  float speed = 1;

  // Goes to the state at once (any transition is dropped), at that normalised
  // time; an unknown name changes nothing. There is one layer: 0 (or -1).
  void Play(std::string_view stateName, int /*layer*/ = -1, float normalizedTime = 0);

  // Unknown names are ignored and read as 0 or false.
  void SetBool(std::string_view name, bool value) { Set(name, value ? 1 : 0); }
  bool GetBool(std::string_view name) const { return Get(name) != 0; }
  void SetInteger(std::string_view name, int value) { Set(name, value); }
  int GetInteger(std::string_view name) const { return static_cast<int>(Get(name)); }
  void SetFloat(std::string_view name, float value) { Set(name, value); }
  float GetFloat(std::string_view name) const { return static_cast<float>(Get(name)); }
  // Set until a transition that tests it is taken, or it is reset.
  void SetTrigger(std::string_view name) { Set(name, 1); }
  void ResetTrigger(std::string_view name) { Set(name, 0); }

  // Advances by `deltaTime` (times `speed`) and writes the pose now, as the
  // animation pass does each frame; 0 shows the current pose at once.
  void Evaluate(float deltaTime);

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int /*layer*/ = 0) const;
  bool IsInTransition(int /*layer*/ = 0) const { return inTransition_; }

 protected:
  void AnimationUpdate() override;

 private:
  struct Playing {
    int state = -1;
    double time = 0;
    bool started = false;
    BoundClip bound;
  };

  int IndexOf(std::string_view name) const;
  void Set(std::string_view name, double value);
  double Get(std::string_view name) const;
  void Enter(Playing& playing, int state, double time);
  void Advance(Playing& playing, float dt);
  float NormalizedTime(const Playing& playing) const;
  bool Holds(const AnimatorCondition& condition) const;
  bool Due(const AnimatorStateTransition& transition) const;
  const AnimatorStateTransition* DueTransition() const;
  void Take(const AnimatorStateTransition& transition);

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<double> values_;  // by parameter; bools and triggers as 0 or 1
  Playing current_, next_;
  bool inTransition_ = false;
  float transitionElapsed_ = 0, transitionDuration_ = 0;
  AnimationEventQueue events_;
};

}  // namespace engine
