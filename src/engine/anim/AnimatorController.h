#pragma once
// The state machine an Animator runs, shared by every animator that uses it
// like any other asset: parameters, states that play clips, and transitions
// between states on conditions of the parameters and on exit times.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

enum class AnimatorControllerParameterType : std::uint8_t { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultValue = 0;  // a number, or 0 / 1 for bools and triggers
};

enum class AnimatorConditionMode : std::uint8_t {
  If = 1,      // a bool is true, a trigger is set
  IfNot = 2,   // a bool is false
  Greater = 3,
  Less = 4,
  Equals = 6,  // ints
  NotEqual = 7,
};

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0;
};

// Taken when every condition holds and, with hasExitTime, once the state's
// normalised time (counting loops) has reached exitTime; the state
// `destination` then fades in over `duration` seconds. A transition that has
// neither conditions nor an exit time is never taken. Triggers it tests are
// reset when it is taken.
struct AnimatorStateTransition {
  std::string destination;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;
  float duration = 0.25f;
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> motion;  // may be absent: the state holds the pose
  float speed = 1;
  std::vector<AnimatorStateTransition> transitions;
};

class AnimatorController {
 public:
  AnimatorController() = default;
  explicit AnimatorController(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  const std::vector<AnimatorControllerParameter>& parameters() const { return parameters_; }
  void AddParameter(AnimatorControllerParameter parameter) { parameters_.push_back(std::move(parameter)); }
  // Its index, or -1.
  int FindParameter(std::string_view name) const;

  // The first state added is the one an animator starts in. The state
  // returned is for adding transitions, until the next AddState.
  const std::vector<AnimatorState>& states() const { return states_; }
  AnimatorState& AddState(std::string name, std::shared_ptr<const AnimationClip> motion, float speed = 1);
  int FindState(std::string_view name) const;
  // Tried before the current state's own, from whatever state is playing.
  const std::vector<AnimatorStateTransition>& anyStateTransitions() const { return anyState_; }
  void AddAnyStateTransition(AnimatorStateTransition transition) { anyState_.push_back(std::move(transition)); }

  // The clip of every state that has one, in the order of the states: one
  // clip may be there more than once.
  const std::vector<std::shared_ptr<const AnimationClip>>& animationClips() const { return clips_; }

 private:
  std::string name_;
  std::vector<AnimatorControllerParameter> parameters_;
  std::vector<AnimatorState> states_;
  std::vector<AnimatorStateTransition> anyState_;
  std::vector<std::shared_ptr<const AnimationClip>> clips_;
};

}  // namespace engine
