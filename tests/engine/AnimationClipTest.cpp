// Clips on their own: curves sampled by interpolation mode, times wrapped by
// wrap mode, curves bound to the objects and properties they move, the
// events a step passes, and the JSON form.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/AnimationTestComponents.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationJson.h"
#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"

using namespace engine;
using animation_test::Recorder;

namespace {

// Between the keys, hermite with flat slopes follows 3s² - 2s³. At t = 1.5, s is 0.25, which gives
// 0.15625 of the rise of 10, or 1.5625. A slope of 5 equals the rise of 10 over 2 s, so the curve
// becomes the straight line and gives 2.5. Constant holds 0 up to 2.9 and jumps at the key itself.
// Outside the keys the nearest key's value holds: 10 at t = 9, 0 at t = -4.
TEST(AnimationCurveTest, SamplesByInterpolationMode) {
  // From 0 at t = 1 to 10 at t = 3; hermite with slopes 0 (ease in and out) and with slope 5 (a straight line).
  auto curve = [](Interpolation mode, float slope) {
    // A key is time, value, incoming slope, outgoing slope and mode.
    return AnimationCurve({{1, 0, slope, slope, mode}, {3, 10, slope, slope, mode}});
  };
  const struct {
    Interpolation mode;
    float slope, time, value;
  } cases[] = {
      {Interpolation::Constant, 0, 0, 0},    {Interpolation::Constant, 0, 2.9f, 0}, {Interpolation::Constant, 0, 3, 10},
      {Interpolation::Linear, 0, 1.5f, 2.5f}, {Interpolation::Linear, 0, 2, 5},     {Interpolation::Linear, 0, 9, 10},
      {Interpolation::Hermite, 0, 2, 5},      {Interpolation::Hermite, 0, 1.5f, 1.5625f},
      {Interpolation::Hermite, 5, 1.5f, 2.5f}, {Interpolation::Hermite, 0, -4, 0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(curve(c.mode, c.slope).Evaluate(c.time), c.value, 1e-5)
        << "mode " << int(c.mode) << " slope " << c.slope << " at " << c.time;
  // A curve without keys gives 0.
  EXPECT_EQ(AnimationCurve().Evaluate(1), 0);
  AnimationCurve replaced({{0, 1}, {1, 2}});
  // There is already a key at time 1, so this one takes its place: the count stays at 2, and the
  // value past the end becomes 7.
  replaced.AddKey({1, 7, 0, 0, Interpolation::Linear});
  ASSERT_EQ(replaced.keys().size(), 2u);
  EXPECT_EQ(replaced.Evaluate(5), 7);
}

// The clip is 2 s long. Loop takes off whole passes, so 6.25 becomes 0.25 after three of them.
// PingPong runs back after the end: 2.5 is 0.5 s into the way back, which is 1.5, and 4.5 is on
// the way forward again, at 0.5. A negative time stays at the start even when looping, so -1 gives
// 0 and not 1.
TEST(AnimationCurveTest, TimesWrapByMode) {
  const struct {
    AnimationWrapMode wrap;
    double time;
    float clipTime;
  } cases[] = {
      {AnimationWrapMode::Once, 0.5, 0.5f},         {AnimationWrapMode::Once, 5, 2},
      {AnimationWrapMode::ClampForever, 7, 2},      {AnimationWrapMode::Loop, 2.5, 0.5f},
      {AnimationWrapMode::Loop, 6.25, 0.25f},       {AnimationWrapMode::PingPong, 1.5, 1.5f},
      {AnimationWrapMode::PingPong, 2.5, 1.5f},     {AnimationWrapMode::PingPong, 4.5, 0.5f},
      {AnimationWrapMode::Loop, -1, 0},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(ClipTime(2, c.wrap, c.time), c.clipTime) << int(c.wrap) << " at " << c.time;
  // A length of 0 leaves nothing to take a remainder by, so it needs an answer of its own.
  EXPECT_EQ(ClipTime(0, AnimationWrapMode::Loop, 3), 0) << "an empty clip";
}

class BoundClipTest : public testing_support::EngineFixture {
 protected:
  // The clips and events below reach Recorder by the names of its type, property and methods, so
  // it is registered before any test binds one.
  void SetUp() override { Recorder::Register(); }
};

TEST_F(BoundClipTest, CurvesMoveTheObjectsAtTheirPathsAndBlendByWeight) {
  GameObject* root = GameObject::Create("root");
  GameObject* hand = GameObject::Create("hand");
  GameObject* arm = GameObject::Create("arm");
  // Builds root, arm, hand. Paths in the clip start below the object it is bound to, so the hand
  // is "arm/hand" and the root is the empty path.
  arm->transform().SetParent(&root->transform());
  hand->transform().SetParent(&arm->transform());
  auto* recorder = hand->AddComponent<Recorder>();

  AnimationClip clip("wave", 0);
  // The fields are path, component, property and curve. An empty component means the object's
  // transform.
  clip.AddCurve({"", "", "localPosition.x", AnimationCurve::Linear(0, 0, 2, 4)});
  clip.AddCurve({"arm/hand", "", "localScale.y", AnimationCurve::Linear(0, 1, 2, 3)});
  // A quarter turn about z at t = 2: (0, 0, sin 45°, cos 45°).
  clip.AddCurve({"arm", "", "localRotation.z", AnimationCurve::Linear(0, 0, 2, std::sqrt(0.5f))});
  clip.AddCurve({"arm", "", "localRotation.w", AnimationCurve::Linear(0, 1, 2, std::sqrt(0.5f))});
  clip.AddCurve({"arm/hand", "AnimationTest.Recorder", "glow", AnimationCurve::Linear(0, 0, 2, 1)});
  // Nothing lies at this path. The curve has to be passed over without keeping the others from
  // being bound.
  clip.AddCurve({"missing", "", "localPosition.y", AnimationCurve::Linear(0, 0, 2, 1)});
  // The clip was made with length 0; adding curves stretched it to the time of their last key.
  EXPECT_EQ(clip.length(), 2);

  BoundClip bound;
  bound.Bind(clip, *root);
  // Time 1 at full weight sets the values outright: x is half of 4, the scale is halfway from 1 to
  // 3, and the glow is 0.5.
  bound.Apply(1, 1);
  EXPECT_EQ(root->transform().localPosition, (Vector3{2, 0, 0}));
  EXPECT_EQ(hand->transform().localScale, (Vector3{1, 2, 1}));
  EXPECT_FLOAT_EQ(recorder->glow, 0.5f);
  // z and w are sampled apart from each other. Halfway they are about 0.354 and 0.854, whose
  // squares add up to 0.854 rather than 1, so the result is no unit rotation until it is
  // normalised.
  const Quaternion q = arm->transform().localRotation;
  EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1, 1e-5) << "normalised after sampling";

  // A quarter of the way from what is there to the values at t = 2.
  bound.Apply(2, 0.25f);
  EXPECT_FLOAT_EQ(root->transform().localPosition.x, 2.5f);
  EXPECT_FLOAT_EQ(hand->transform().localScale.y, 2.25f);
  EXPECT_FLOAT_EQ(recorder->glow, 0.625f);

  GameObject::Destroy(hand);
  Frame();
  bound.Apply(0, 1);  // the destroyed object is passed over
  // The root's curve still works although another object bound by the same clip is gone.
  EXPECT_EQ(root->transform().localPosition.x, 0);
}

// The events a clip of length 1 with events at 0, 0.5 and 1 passes.
std::vector<float> Passed(AnimationWrapMode wrap, double from, double to, bool includeFrom) {
  auto clip = std::make_shared<AnimationClip>("c", 1.0f);
  // Added out of order on purpose, so the result shows that the clip sorts them. The parameter is
  // ten times the event's time, which keeps it a whole number: 10, 0 and 5.
  for (float t : {1.0f, 0.0f, 0.5f}) clip->AddEvent({t, "Hit", Variant(static_cast<int>(t * 10))});
  GameObject* target = GameObject::Create("target");
  auto* recorder = target->AddComponent<Recorder>();
  AnimationEventQueue queue;
  queue.Collect(clip, wrap, from, to, includeFrom);
  queue.Deliver(*target);
  std::vector<float> times;
  // A recorded call reads like "Hit 5". Skipping the four characters of "Hit " and dividing by 10
  // gives back the time, 0.5.
  for (const auto& call : recorder->calls) times.push_back(std::stof(call.substr(4)) / 10);
  GameObject::Destroy(target);
  return times;
}

// A step leaves out its start and takes in its end, so steps that follow one another do not send
// an event twice; includeFrom is for a first step, which would otherwise miss an event at 0. The
// long Loop step from 0.75 to 2.6 meets the end at 1, the next pass's 0 at the same moment, 0.5 at
// 1.5, then the same three again at 2, 2 and 2.5. ClampForever, already at its end, passes nothing
// more.
TEST_F(BoundClipTest, EventsAreThoseTheStepPassedInOrder) {
  using W = AnimationWrapMode;
  const struct {
    W wrap;
    double from, to;
    bool includeFrom;
    std::vector<float> times;
  } cases[] = {
      {W::Once, 0, 0.25, true, {0}},
      {W::Once, 0, 0.25, false, {}},
      {W::Once, 0.25, 0.5, false, {0.5f}},
      {W::Once, 0.5, 3, false, {1}},          // once, at the end
      {W::ClampForever, 1, 5, false, {}},
      {W::Loop, 0.75, 2.6, false, {1, 0, 0.5f, 1, 0, 0.5f}},  // two passes over in one step
      {W::PingPong, 0.75, 1.75, false, {1, 0.5f}},  // there and back: the event at the turn once
      {W::PingPong, 1.75, 2.5, false, {0, 0.5f}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Passed(c.wrap, c.from, c.to, c.includeFrom), c.times)
        << int(c.wrap) << " from " << c.from << " to " << c.to;
}

// SendToComponents offers the call to both components, and its result tells whether any of them
// has the method. A method without parameters is still called when the event carries one, and the
// value is dropped, hence "Ping" with no 3 after it.
TEST_F(BoundClipTest, EventsReachEveryComponentWithTheMethodWithOrWithoutTheParameter) {
  GameObject* target = GameObject::Create("target");
  auto* first = target->AddComponent<Recorder>();
  auto* second = target->AddComponent<Recorder>();
  EXPECT_TRUE(SendToComponents(*target, "Hit", Variant(7)));
  EXPECT_TRUE(SendToComponents(*target, "Say", Variant("hello")));
  EXPECT_TRUE(SendToComponents(*target, "Ping", Variant(3)));  // the method takes none
  EXPECT_FALSE(SendToComponents(*target, "Missing", Variant()));
  const std::vector<std::string> expected = {"Hit 7", "Say hello", "Ping"};
  EXPECT_EQ(first->calls, expected);
  EXPECT_EQ(second->calls, expected);
}

// The first curve names no component, so it moves the transform of "lid"; the second names no
// path, so it belongs to the root object. A key of two numbers leaves out its slopes, and one of
// four gives the incoming and then the outgoing slope.
TEST(AnimationJsonTest, ClipReadsItsCurvesEventsAndModes) {
  std::string error;
  auto clip = ParseAnimationClip(R"({
    "name": "blink", "wrapMode": "PingPong", "frameRate": 30,
    "curves": [
      {"path": "lid", "property": "localScale.y", "interpolation": "constant", "keys": [[0, 1], [0.5, 0.1]]},
      {"component": "Holmfast.Flash", "property": "threshold", "interpolation": "hermite", "keys": [[0, 0, 0, 2], [2, 1]]}
    ],
    "events": [{"time": 1, "function": "Call", "int": 7}, {"time": 0.25, "function": "Say", "string": "hi"}]
  })", error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->name(), "blink");
  EXPECT_EQ(clip->wrapMode, AnimationWrapMode::PingPong);
  // PingPong counts as looping too, not just Loop.
  EXPECT_TRUE(clip->isLooping());
  EXPECT_EQ(clip->frameRate, 30);
  // The text gives no length, so it comes from the last key, at 2 s, which lies beyond the last
  // event at 1 s.
  EXPECT_EQ(clip->length(), 2);
  ASSERT_EQ(clip->curves().size(), 2u);
  EXPECT_EQ(clip->curves()[0].path, "lid");
  // A linear curve would already be down to 0.28 at this time; constant still holds the first
  // key's 1.
  EXPECT_EQ(clip->curves()[0].curve.Evaluate(0.4f), 1) << "constant";
  EXPECT_EQ(clip->curves()[1].component, "Holmfast.Flash");
  EXPECT_EQ(clip->curves()[1].curve.keys()[0].outTangent, 2);
  ASSERT_EQ(clip->events().size(), 2u);
  // The text lists the event at 1 s before the one at 0.25 s.
  EXPECT_EQ(clip->events()[0].functionName, "Say") << "in time order";
  EXPECT_EQ(clip->events()[1].parameter, Variant(7));
}

// An error starts with the place in the text, counting from 0, so curves[0].keys[1] is the second
// key of the first curve. A curve without keys and an event with two parameters are refused as
// well, not quietly read as something else.
TEST(AnimationJsonTest, TextsNotInTheFormAreRefusedSayingWhere) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"{", "not JSON: "},
      {R"({"curves": []})", "\"name\" is missing"},
      {R"({"name": "a", "wrapMode": "Sometimes"})",
       "wrapMode: one of Default, Once, Loop, PingPong, ClampForever is expected"},
      {R"({"name": "a", "curves": [{"property": "localPosition.q", "keys": [[0, 1]]}]})",
       "curves[0].property: 'localPosition.q' is no transform value"},
      {R"({"name": "a", "curves": [{"property": "localScale.x", "keys": [[0, 1], [1]]}]})",
       "curves[0].keys[1]: a key is [time, value] or [time, value, inTangent, outTangent]"},
      {R"({"name": "a", "curves": [{"property": "localScale.x", "keys": []}]})",
       "curves[0].keys: a curve has at least one key"},
      {R"({"name": "a", "events": [{"time": 1, "function": "F", "int": 1, "string": "s"}]})",
       "events[0]: an event has one parameter at most"},
      {R"({"name": "a", "events": [{"time": "soon", "function": "F"}]})", "events[0].time: a number is expected"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(ParseAnimationClip(c.text, error), nullptr) << c.text;
    // Only the beginning is compared, because for text that is not JSON the rest of the message is
    // the parser's own wording.
    EXPECT_TRUE(error.starts_with(c.error)) << c.text << "\n  gave: " << error;
  }
}

TEST(AnimationJsonTest, ControllerReadsParametersStatesAndTransitions) {
  auto shared = std::make_shared<AnimationClip>("shared idle", 3.0f);
  std::string error;
  // A state's clip is found by name either among the controller's own clips, as "run" is, or
  // through the function passed last, as "shared idle" is. "air" names no clip and is still a
  // valid state.
  auto controller = ParseAnimatorController(R"({
    "name": "hero",
    "parameters": [{"name": "speed", "type": "Float", "default": 0.5}, {"name": "grounded", "type": "Bool", "default": true},
                   {"name": "jump", "type": "Trigger"}],
    "clips": [{"name": "run", "wrapMode": "Loop", "length": 1}],
    "states": [
      {"name": "idle", "clip": "shared idle",
       "transitions": [{"to": "run", "duration": 0.1, "conditions": [{"parameter": "speed", "mode": "Greater", "threshold": 1}]}]},
      {"name": "run", "clip": "run", "speed": 2,
       "transitions": [{"to": "idle", "hasExitTime": true, "exitTime": 0.9}]},
      {"name": "air"}
    ],
    "anyState": [{"to": "air", "duration": 0, "conditions": [{"parameter": "jump"}]}]
  })", error, [&](std::string_view name) { return name == "shared idle" ? shared : nullptr; });
  ASSERT_TRUE(controller) << error;
  EXPECT_EQ(controller->name(), "hero");
  ASSERT_EQ(controller->parameters().size(), 3u);
  // Defaults are kept as numbers whatever the parameter's type, so a Bool's true is 1.
  EXPECT_EQ(controller->parameters()[1].defaultValue, 1);
  EXPECT_EQ(controller->parameters()[2].type, AnimatorControllerParameterType::Trigger);
  ASSERT_EQ(controller->states().size(), 3u);
  // The state refers to the very clip that the function returned, not to a copy of it.
  EXPECT_EQ(controller->states()[0].motion, shared);
  EXPECT_EQ(controller->states()[1].speed, 2);
  EXPECT_EQ(controller->states()[2].motion, nullptr);
  const auto& toRun = controller->states()[0].transitions.at(0);
  EXPECT_EQ(toRun.destination, "run");
  EXPECT_FLOAT_EQ(toRun.duration, 0.1f);
  EXPECT_EQ(toRun.conditions.at(0).mode, AnimatorConditionMode::Greater);
  EXPECT_TRUE(controller->states()[1].transitions.at(0).hasExitTime);
  // The jump condition gives no mode, and If is what it gets.
  EXPECT_EQ(controller->anyStateTransitions().at(0).conditions.at(0).mode, AnimatorConditionMode::If);
  // The shared clip counts along with the controller's own; "air" has no motion and adds none.
  EXPECT_EQ(controller->animationClips().size(), 2u);

  // Names are resolved while reading, so a clip, a target state or a parameter that does not exist
  // refuses the whole controller with the place of the bad name, instead of leaving a gap to be
  // found during play.
  const struct {
    const char* text;
    const char* error;
  } refused[] = {
      {R"({"name": "c", "states": []})", "states: a controller has at least one state"},
      {R"({"name": "c", "states": [{"name": "a", "clip": "nowhere"}]})", "states[0].clip: no clip is named 'nowhere'"},
      {R"({"name": "c", "states": [{"name": "a", "transitions": [{"to": "b"}]}]})",
       "states[0].transitions[0].to: no state is named 'b'"},
      {R"({"name": "c", "states": [{"name": "a", "transitions": [{"to": "a", "conditions": [{"parameter": "p"}]}]}]})",
       "states[0].transitions[0].conditions[0].parameter: no parameter is named 'p'"},
      {R"({"name": "c", "parameters": [{"name": "p", "type": "Text"}], "states": [{"name": "a"}]})",
       "parameters[0].type: one of Float, Int, Bool, Trigger is expected"},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(ParseAnimatorController(c.text, error), nullptr) << c.text;
    // These messages contain no parser wording, so they are compared whole. The error string is
    // shared by the rounds, so each refusal has to replace the text of the one before.
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
