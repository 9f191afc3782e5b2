// The legacy Animation component frame by frame on the manual clock: a clip
// plays into the transform in the animation pass, its events reach the
// object's components once each and in order however far a frame steps,
// cross-fades blend by weight, and stopped states hold the pose.
#include <gtest/gtest.h>

#include <memory>

#include "engine/AnimationTestComponents.h"
#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"

using namespace engine;
using animation_test::Recorder;

namespace {

constexpr double kStep = 0.125;  // exact in binary: times add up without rounding

// x from 0 to 10 over one second; x held at `x` for one second, looping.
std::shared_ptr<AnimationClip> Slide(AnimationWrapMode wrap) {
  auto clip = std::make_shared<AnimationClip>("slide", 0.0f);
  clip->AddCurve({"", "", "localPosition.x", AnimationCurve::Linear(0, 0, 1, 10)});
  clip->wrapMode = wrap;
  return clip;
}
std::shared_ptr<AnimationClip> Hold(const std::string& name, float x) {
  auto clip = std::make_shared<AnimationClip>(name, 1.0f);
  clip->AddCurve({"", "", "localPosition.x", AnimationCurve({{0, x, 0, 0, Interpolation::Constant}})});
  clip->wrapMode = AnimationWrapMode::Loop;
  return clip;
}

class AnimationTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    Recorder::Register();
    object = GameObject::Create("mover");
    recorder = object->AddComponent<Recorder>();
    animation = object->AddComponent<Animation>();
  }
  float x() const { return object->transform().localPosition.x; }

  GameObject* object;
  Recorder* recorder;
  Animation* animation;
};

TEST_F(AnimationTest, PlaysAutomaticallyAndDeliversEachEventOnceInOrderAcrossLongFrames) {
  auto clip = Slide(AnimationWrapMode::Once);
  clip->AddEvent({1, "Hit", Variant(3)});
  clip->AddEvent({0, "Hit", Variant(0)});
  clip->AddEvent({0.5f, "Hit", Variant(2)});
  clip->AddEvent({0.25f, "Say", Variant("quarter")});
  animation->SetClip(clip);
  EXPECT_EQ(animation->GetClipCount(), 1);

  Frame(kStep);  // starts, then plays its first step in the same frame
  EXPECT_TRUE(animation->IsPlaying("slide"));
  EXPECT_FLOAT_EQ(x(), 1.25f);
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"Hit 0"}));

  engine->maximumDeltaTime = 1;  // let a frame be long
  Frame(0.5);  // over 0.25 and 0.5 at once
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"Hit 0", "Say quarter", "Hit 2"}));
  EXPECT_FLOAT_EQ(x(), 6.25f);

  Frame(0.5);  // past the end: the last event, the last pose, and it stops
  EXPECT_EQ(recorder->calls.back(), "Hit 3");
  EXPECT_EQ(recorder->calls.size(), 4u);
  EXPECT_FLOAT_EQ(x(), 10);
  EXPECT_FALSE(animation->isPlaying());

  object->transform().localPosition.x = -1;
  Frames(4, kStep);
  EXPECT_EQ(x(), -1) << "a stopped animation writes nothing";
  EXPECT_EQ(recorder->calls.size(), 4u);
}

TEST_F(AnimationTest, WrapModesDecideWhatComesAfterTheEnd) {
  const struct {
    AnimationWrapMode wrap;
    float xAfterOneAndAQuarter;
    bool playing;
  } cases[] = {
      {AnimationWrapMode::Once, 10, false},
      {AnimationWrapMode::ClampForever, 10, true},
      {AnimationWrapMode::Loop, 2.5f, true},
      {AnimationWrapMode::PingPong, 7.5f, true},
  };
  for (const auto& c : cases) {
    animation->AddClip(Slide(c.wrap), "slide");
    ASSERT_TRUE(animation->Play("slide"));
    Frames(10, kStep);
    EXPECT_FLOAT_EQ(x(), c.xAfterOneAndAQuarter) << int(c.wrap);
    EXPECT_EQ(animation->isPlaying(), c.playing) << int(c.wrap);
  }
  // The animation's own mode stands in for a clip's Default.
  animation->wrapMode = AnimationWrapMode::Loop;
  animation->AddClip(Slide(AnimationWrapMode::Default), "slide");
  animation->Play("slide");
  Frames(10, kStep);
  EXPECT_FLOAT_EQ(x(), 2.5f);
}

TEST_F(AnimationTest, CrossFadeBlendsByWeightThenStopsTheOthers) {
  animation->playAutomatically = false;
  animation->AddClip(Hold("left", 0), "left");
  animation->AddClip(Hold("right", 10), "right");
  EXPECT_FALSE(animation->Play("nothing"));
  ASSERT_TRUE(animation->Play("left"));
  Frame(kStep);
  EXPECT_EQ(x(), 0);

  animation->CrossFade("right", 0.5f);
  const float expected[] = {2.5f, 5, 7.5f, 10};
  for (float e : expected) {
    Frame(kStep);
    EXPECT_FLOAT_EQ(x(), e);
  }
  EXPECT_TRUE(animation->IsPlaying("right"));
  EXPECT_FALSE(animation->IsPlaying("left")) << "faded out";
  EXPECT_FLOAT_EQ(animation->GetState("right")->weight, 1);

  // Play stops every other state at once.
  animation->Play("left");
  Frame(kStep);
  EXPECT_EQ(x(), 0);
  EXPECT_FALSE(animation->IsPlaying("right"));
}

TEST_F(AnimationTest, StatesRunAtTheirSpeedInScaledTimeAndSampleOnRequest) {
  animation->playAutomatically = false;
  animation->AddClip(Slide(AnimationWrapMode::ClampForever), "slide");
  animation->Play("slide");
  animation->GetState("slide")->speed = 2;
  Frame(kStep);
  EXPECT_FLOAT_EQ(x(), 2.5f);
  engine->SetTimeScale(0);
  Frames(3, kStep);
  EXPECT_FLOAT_EQ(x(), 2.5f) << "game time stands still";

  // What the component that ignores the time scale does: move the state, then sample.
  AnimationState* state = animation->GetState("slide");
  state->SetNormalizedTime(state->normalizedTime() + 0.5f);
  animation->Sample();
  EXPECT_FLOAT_EQ(x(), 7.5f);
  animation->Stop();
  EXPECT_FALSE(animation->isPlaying());
  EXPECT_EQ(state->time(), 0);
}

}  // namespace
