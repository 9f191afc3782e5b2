/*
 * Checks how an Animator looks up clips through a shared controller, and how it runs a state
 * machine parsed from JSON. The state machine tests set parameters or call Play, step the manual
 * clock by a fixed amount, and then read the current state, the object's position and the event
 * calls kept by a Recorder. Parameter changes lead to a transition only when a frame runs, while
 * Play switches the state at once. Expected positions follow from the curves and fade lengths in
 * the JSON text, so a change there changes the numbers in the tests.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/AnimationTestComponents.h"
#include "engine/anim/AnimationJson.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"

using engine::AnimationClip;
using engine::Animator;
using engine::AnimatorController;
using engine::GameObject;

namespace {

class AnimatorTest : public testing_support::EngineFixture {};

TEST_F(AnimatorTest, ControllerIsSharedAndKeepsClipsInAuthoringOrder) {
  auto controller = std::make_shared<AnimatorController>("door");
  controller->AddState("opening", std::make_shared<AnimationClip>("open", 0.5f));
  controller->AddState("closing", std::make_shared<AnimationClip>("close", 0.25f));
  // Both clips called "open" stay in the list, so a shared name does not merge them. Their
  // lengths, 0.5 and 2, tell them apart in the FindClip check below.
  controller->AddState("opening slowly", std::make_shared<AnimationClip>("open", 2.0f));  // another clip of that name
  controller->AddState("shut", nullptr);  // no clip

  Animator* left = GameObject::Create("left")->AddComponent<Animator>();
  Animator* right = GameObject::Create("right")->AddComponent<Animator>();
  left->SetRuntimeAnimatorController(controller);
  right->SetRuntimeAnimatorController(controller);
  EXPECT_EQ(left->runtimeAnimatorController(), right->runtimeAnimatorController());

  // Four states give three clips, because the state without a clip adds no entry.
  const auto& clips = left->runtimeAnimatorController()->animationClips();
  ASSERT_EQ(clips.size(), 3u);
  EXPECT_EQ(clips[1]->name(), "close");
  ASSERT_NE(left->FindClip("open"), nullptr);
  EXPECT_EQ(left->FindClip("open")->length(), 0.5f) << "the first of that name";
  EXPECT_EQ(left->FindClip("ope"), nullptr);
}

// The same lookup fails without a controller, succeeds once one with a matching clip is assigned,
// and fails again after the controller is taken away, so no clip lingers from the old one.
TEST_F(AnimatorTest, WithoutControllerThereAreNoClips) {
  GameObject* body = GameObject::Create("body");
  Animator* animator = body->AddComponent<Animator>();
  EXPECT_EQ(animator->runtimeAnimatorController(), nullptr);
  EXPECT_EQ(animator->FindClip(""), nullptr);
  auto controller = std::make_shared<AnimatorController>("c");
  controller->AddState("s", std::make_shared<AnimationClip>("", 1.0f));
  animator->SetRuntimeAnimatorController(controller);
  EXPECT_NE(animator->FindClip(""), nullptr);
  animator->SetRuntimeAnimatorController(nullptr);
  EXPECT_EQ(animator->FindClip(""), nullptr);
  EXPECT_EQ(body->GetComponent<Animator>(), animator);
}

// A character: idle (x held at 0) and run (x held at 10) loop; jump raises y
// from 0 to 1 in half a second, once, with an event at its end.
constexpr const char* kHero = R"({
  "name": "hero",
  "parameters": [{"name": "speed", "type": "Float"}, {"name": "jump", "type": "Trigger"},
                 {"name": "grounded", "type": "Bool", "default": true}, {"name": "combo", "type": "Int"}],
  "clips": [
    {"name": "idle", "wrapMode": "Loop", "length": 1,
     "curves": [{"property": "localPosition.x", "interpolation": "constant", "keys": [[0, 0]]}]},
    {"name": "run", "wrapMode": "Loop", "length": 1,
     "curves": [{"property": "localPosition.x", "interpolation": "constant", "keys": [[0, 10]]}],
     "events": [{"time": 0.5, "function": "Say", "string": "step"}]},
    {"name": "jump", "curves": [{"property": "localPosition.y", "keys": [[0, 0], [0.5, 1]]}],
     "events": [{"time": 0.5, "function": "Hit", "int": 5}]}
  ],
  "states": [
    {"name": "idle", "clip": "idle",
     "transitions": [{"to": "run", "duration": 0.5, "conditions": [{"parameter": "speed", "mode": "Greater", "threshold": 1}]},
                     {"to": "run", "duration": 0, "conditions": [{"parameter": "combo", "mode": "Equals", "threshold": 3},
                                                                 {"parameter": "grounded", "mode": "If"}]}]},
    {"name": "run", "clip": "run",
     "transitions": [{"to": "idle", "duration": 0, "conditions": [{"parameter": "speed", "mode": "Less", "threshold": 1}]}]},
    {"name": "jump", "clip": "jump",
     "transitions": [{"to": "idle", "duration": 0, "hasExitTime": true, "exitTime": 1}]}
  ],
  "anyState": [{"to": "jump", "duration": 0, "conditions": [{"parameter": "jump"}]}]
})";

// An exact binary fraction, so times add up without rounding. Four steps make the half second of
// the fade and of the jump.
constexpr double kStep = 0.125;

// Gives each test a fresh hero with a Recorder and an Animator that already runs the kHero
// controller.
class AnimatorStateMachineTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    animation_test::Recorder::Register();
    std::string error;
    controller = engine::ParseAnimatorController(kHero, error);
    // A fatal failure here keeps the test body from running, so the tests can use the controller
    // and the pointers unchecked.
    ASSERT_TRUE(controller) << error;
    hero = GameObject::Create("hero");
    recorder = hero->AddComponent<animation_test::Recorder>();
    animator = hero->AddComponent<Animator>();
    animator->SetRuntimeAnimatorController(controller);
  }
  engine::Vector3 position() const { return hero->transform().localPosition; }
  // Finds the current state's name by asking the state info about each name in the controller, and
  // returns an empty string if none fits. During a fade this is still the state being left.
  std::string state() const {
    for (const auto& s : controller->states())
      if (animator->GetCurrentAnimatorStateInfo().IsName(s.name)) return s.name;
    return "";
  }

  std::shared_ptr<AnimatorController> controller;
  GameObject* hero;
  animation_test::Recorder* recorder;
  Animator* animator;
};

TEST_F(AnimatorStateMachineTest, ParametersStartAtTheirDefaults) {
  EXPECT_TRUE(animator->GetBool("grounded"));
  EXPECT_EQ(animator->GetFloat("speed"), 0);
  animator->SetInteger("combo", 2);
  // Setting a parameter the controller does not declare is ignored, and reading it gives 0.
  animator->SetFloat("missing", 4);
  EXPECT_EQ(animator->GetInteger("combo"), 2);
  EXPECT_EQ(animator->GetFloat("missing"), 0);
  EXPECT_EQ(state(), "idle") << "the first state";
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Base Layer.idle"));
  animator->SetRuntimeAnimatorController(controller);
  EXPECT_EQ(animator->GetInteger("combo"), 0) << "assigning again starts over";
}

// The fade lasts 0.5 seconds, so each step of 0.125 adds a quarter to run's weight. With idle
// holding x at 0 and run at 10, x goes 2.5, 5, 7.5 and then 10, when run becomes the current
// state.
TEST_F(AnimatorStateMachineTest, ConditionsStartACrossFadeThatBlendsIntoTheDestination) {
  Frame(kStep);
  EXPECT_EQ(position().x, 0);
  animator->SetFloat("speed", 2);
  Frame(kStep);  // taken: the fade starts at weight 0
  EXPECT_TRUE(animator->IsInTransition());
  EXPECT_EQ(state(), "idle");
  const float blended[] = {2.5f, 5, 7.5f};
  for (float x : blended) {
    Frame(kStep);
    EXPECT_FLOAT_EQ(position().x, x);
  }
  Frame(kStep);
  EXPECT_FALSE(animator->IsInTransition());
  EXPECT_EQ(state(), "run");
  EXPECT_FLOAT_EQ(position().x, 10);
  // run started with the fade: half a second in, its event has come once.
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"Say step"}));
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f);

  animator->SetFloat("speed", 0);
  Frame(kStep);  // no fade: idle at once
  EXPECT_EQ(state(), "idle");
  EXPECT_EQ(position().x, 0);
}

// Tests idle's second transition, which needs combo 3 and grounded together. Speed stays 0, so the
// first transition cannot interfere.
TEST_F(AnimatorStateMachineTest, EveryConditionMustHold) {
  const struct {
    int combo;
    bool grounded;
    const char* state;
  } cases[] = {{3, true, "run"}, {3, false, "idle"}, {2, true, "idle"}};
  for (const auto& c : cases) {
    // The first case ends in run, so each case has to be put back into idle.
    animator->Play("idle");
    animator->SetInteger("combo", c.combo);
    animator->SetBool("grounded", c.grounded);
    // One frame takes one transition: run's way back to idle also holds at speed 0, yet the first
    // case must still end in run.
    Frame(kStep);
    EXPECT_EQ(state(), c.state) << "combo " << c.combo << ", grounded " << c.grounded;
  }
}

TEST_F(AnimatorStateMachineTest, TriggerIsTakenOnceAndExitTimeLeadsBack) {
  Frame(kStep);
  animator->SetTrigger("jump");
  EXPECT_TRUE(animator->GetBool("jump"));
  Frame(kStep);
  EXPECT_EQ(state(), "jump");
  EXPECT_FALSE(animator->GetBool("jump")) << "the transition took the trigger";
  // The frame that took the trigger left the jump at its start. Each step is a quarter of the
  // half-second clip, so y rises by 0.25.
  for (float y : {0.25f, 0.5f, 0.75f}) {
    Frame(kStep);
    EXPECT_EQ(state(), "jump");
    EXPECT_FLOAT_EQ(position().y, y);
  }
  EXPECT_TRUE(recorder->calls.empty());
  Frame(kStep);  // the end: its event, then the exit time takes it back to idle
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"Hit 5"}));
  EXPECT_EQ(state(), "idle");
  EXPECT_FLOAT_EQ(position().y, 1) << "idle does not animate y";
  // One more second in idle must not repeat the jump's event.
  Frames(8, kStep);
  EXPECT_EQ(recorder->calls.size(), 1u);

  // A trigger reset before any transition saw it does nothing.
  animator->SetTrigger("jump");
  animator->ResetTrigger("jump");
  Frame(kStep);
  EXPECT_EQ(state(), "idle");
}

TEST_F(AnimatorStateMachineTest, PlaySpeedAndEnabled) {
  // This is the controller's parameter that the conditions read; the speed member set below scales
  // playback instead. At 2, run's condition for leaving (below 1) does not hold.
  animator->SetFloat("speed", 2);  // stays in run
  animator->Play("run", 0, 0.25f);
  EXPECT_EQ(state(), "run");
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.25f);
  animator->speed = 2;
  // A step of 0.125 at double speed moves the one-second clip by 0.25, from 0.25 to 0.5, which
  // just reaches the event there.
  Frame(kStep);
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f);
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"Say step"}));
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().loop);
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().length, 1);

  animator->Play("nowhere");
  EXPECT_EQ(state(), "run") << "an unknown state changes nothing";

  // Disabled, it neither advances nor writes.
  animator->SetEnabled(false);
  hero->transform().localPosition.x = -3;
  // The condition for leaving run now holds, but it is acted on only in the first frame after
  // enabling.
  animator->SetFloat("speed", 0);
  Frames(4, kStep);
  EXPECT_EQ(position().x, -3);
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f);
  animator->SetEnabled(true);
  Frame(kStep);
  EXPECT_EQ(state(), "idle");
}

}  // namespace
