#include <gtest/gtest.h>

#include <memory>

#include "engine/Animator.h"
#include "engine/GameObject.h"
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
  controller->AddState("opening slowly", std::make_shared<AnimationClip>("open", 2.0f));  // another clip of that name
  controller->AddState("shut", nullptr);  // no clip

  Animator* left = GameObject::Create("left")->AddComponent<Animator>();
  Animator* right = GameObject::Create("right")->AddComponent<Animator>();
  left->SetRuntimeAnimatorController(controller);
  right->SetRuntimeAnimatorController(controller);
  EXPECT_EQ(left->runtimeAnimatorController(), right->runtimeAnimatorController());

  const auto& clips = left->runtimeAnimatorController()->animationClips();
  ASSERT_EQ(clips.size(), 3u);
  EXPECT_EQ(clips[1]->name(), "close");
  ASSERT_NE(left->FindClip("open"), nullptr);
  EXPECT_EQ(left->FindClip("open")->length(), 0.5f) << "the first of that name";
  EXPECT_EQ(left->FindClip("ope"), nullptr);
}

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

}  // namespace
