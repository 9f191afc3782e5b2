// A steady frame of the renderer allocates nothing: the pipeline's sort
// list, the draw uniforms and the sprite batch's buffers are kept from
// frame to frame. Counted by replacing operator new in this test program.
#include <gtest/gtest.h>

#include "engine/RenderTestScene.h"
#include "engine/anim/AnimationJson.h"
#include "engine/anim/Animator.h"
#include "engine/platform/Display.h"
#include "engine/platform/desktop/DesktopBackends.h"
#include "engine/render/Graphics.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/TrailRenderer.h"
#include "support/AllocationCount.h"
#include "support/EngineFixture.h"
#include "support/SetupSkip.h"

namespace {

using namespace render_test;
using testing_support::AllocationsOf;

class RenderAllocationTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    if (!testing_support::CanCountAllocations()) GTEST_SKIP() << "the sanitizer's allocator cannot be counted";
    engine::Graphics::SetDevice(device);
  }
  void TearDown() override { engine::Graphics::SetDevice(nullptr); }

  std::shared_ptr<engine::NullDevice> device = std::make_shared<engine::NullDevice>();
};

// The zeros below mean something only if the counter sees allocations at all.
TEST_F(RenderAllocationTest, TheCounterSeesEachAllocation) {
  static void* volatile sink;
  EXPECT_EQ(AllocationsOf([] {
              sink = ::operator new(16);
              ::operator delete(sink);
              sink = ::operator new(32);
              ::operator delete(sink);
            }),
            2);
}

TEST_F(RenderAllocationTest, SteadyFramesOfCamerasRenderersAndSpritesAllocateNothing) {
  AddCamera("world", 0);
  AddCamera("ui", 1)->clearFlags = engine::CameraClearFlags::Depth;
  auto atlas = FourColours();
  auto material = MaterialOf("Unlit/Transparent Colored", atlas);
  for (int i = 0; i < 50; ++i) AddQuad("quad", material, {0, 0, static_cast<float>(i)});
  engine::RenderPipeline pipeline(*device);
  engine::SpriteBatch batch;
  auto frame = [&] {
    device->ClearRecord();
    pipeline.Render();
    for (int i = 0; i < 2000; ++i) {
      const float x = static_cast<float>(i % 50);
      const engine::Vector3 corners[4] = {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}};
      batch.Add(*material, *atlas, corners, {0, 0, 0.5f, 0.5f}, {});
    }
    batch.Flush(*device, engine::Matrix4x4::Identity());
  };
  Frame();
  frame();  // the first frame makes the device copies and grows the buffers
  EXPECT_EQ(AllocationsOf(frame), 0);
  EXPECT_EQ(device->draws().size(), 101u);
}

// The player's frame after the engine's: events, drawing, presenting.
TEST_F(RenderAllocationTest, SteadyFramesOfTheOffScreenDisplayAllocateNothing) {
  setenv("LP_NUM_THREADS", "2", 1);
  std::string error;
  auto display = engine::Display::Open(engine::DesktopBackends(), engine::DisplayKind::OffScreen, "allocation test", 64, 64, error);
  if (!display) SKIP_UNLESS_CI() << "no off-screen display: " << error;
  struct : engine::DisplayListener {
    void OnInput(const engine::InputEvent&) override {}
    void OnFocus(bool) override {}
    void OnCloseRequested() override {}
  } listener;
  AddCamera("world", 0);
  auto material = MaterialOf("Unlit/Transparent Colored", FourColours());
  for (int i = 0; i < 20; ++i) AddQuad("quad", material, {0, 0, static_cast<float>(i)});
  auto frame = [&] {
    display->PollEvents(listener);
    display->Draw();
    display->Present();
  };
  Frame();
  frame();
  EXPECT_EQ(AllocationsOf(frame), 0);
}

TEST_F(RenderAllocationTest, SteadyFramesOfAnimatedSkinnedMeshesParticlesLinesAndTrailsAllocateNothing) {
  AddCamera("camera");
  auto material = MaterialOf("Unlit/Transparent Colored", FourColours());
  std::string error;
  // Walks in a loop along x, with an event each pass; a bool sends it to a second state and back.
  auto controller = engine::ParseAnimatorController(R"({
    "name": "walker", "parameters": [{"name": "turn", "type": "Bool"}],
    "clips": [{"name": "walk", "wrapMode": "Loop",
               "curves": [{"path": "bone", "property": "localPosition.x", "keys": [[0, 0], [0.5, 1]]},
                          {"path": "bone", "property": "localRotation.z", "keys": [[0, 0], [0.5, 0.3]]}],
               "events": [{"time": 0.25, "function": "NoSuchFunction"}]}],
    "states": [{"name": "a", "clip": "walk",
                "transitions": [{"to": "b", "duration": 0.2, "conditions": [{"parameter": "turn"}]}]},
               {"name": "b", "clip": "walk",
                "transitions": [{"to": "a", "duration": 0.2, "conditions": [{"parameter": "turn", "mode": "IfNot"}]}]}]
  })", error);
  ASSERT_TRUE(controller) << error;

  std::vector<engine::Animator*> animators;
  for (int i = 0; i < 3; ++i) {
    engine::GameObject* body = engine::GameObject::Create("body");
    engine::GameObject* bone = engine::GameObject::Create("bone");
    bone->transform().SetParent(&body->transform(), false);
    auto mesh = QuadMesh(0.5f);
    mesh->SetBoneWeights(std::vector<engine::BoneWeight>(4, {{0, 0, 0, 0}, {1, 0, 0, 0}}));
    mesh->SetBindposes({engine::Matrix4x4::Identity()});
    auto* skinned = body->AddComponent<engine::SkinnedMeshRenderer>();
    skinned->sharedMesh = mesh;
    skinned->SetBones({&bone->transform()});
    skinned->SetSharedMaterial(material);
    auto* animator = body->AddComponent<engine::Animator>();
    animator->SetRuntimeAnimatorController(controller);
    animators.push_back(animator);
    // A trail behind the walking bone.
    auto* trail = bone->AddComponent<engine::TrailRenderer>();
    trail->time = 0.3f;
    trail->minVertexDistance = 0.01f;
    trail->SetSharedMaterial(material);
  }
  auto* particles = engine::GameObject::Create("sparks")->AddComponent<engine::ParticleSystem>();
  particles->emissionRate = 100;
  particles->startLifetime = 0.5f;
  particles->bursts = {{0.1f, 20}};
  particles->duration = 1;
  particles->SetSharedMaterial(material);
  auto* line = engine::GameObject::Create("line")->AddComponent<engine::LineRenderer>();
  line->SetPositions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  line->SetSharedMaterial(material);

  engine::RenderPipeline pipeline(*device);
  int frame = 0;
  auto step = [&] {
    // Every half second the animators turn to the other state and back.
    for (auto* animator : animators) animator->SetBool("turn", frame / 15 % 2 == 1);
    ++frame;
    Frame();
    device->ClearRecord();
    pipeline.Render();
  };
  // Two seconds to grow every buffer: transitions both ways, full trails, a full particle cycle.
  for (int i = 0; i < 60; ++i) step();
  long total = 0;
  for (int i = 0; i < 60; ++i) total += AllocationsOf(step);
  EXPECT_EQ(total, 0);
  EXPECT_GT(particles->particleCount(), 0);
}

}  // namespace
