// A dressed costume drawn on Mesa's software rasteriser through an EGL
// surfaceless context: rebound to the base skeleton, it follows the base's
// bones and no longer the costume's. Without EGL the test skips and says why.
#include <gtest/gtest.h>

#include <cstdlib>

#include "effects/ModelHelper.h"
#include "engine/RenderTestScene.h"
#include "engine/platform/egl/EglContext.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/EngineFixture.h"
#include "support/OffscreenFrame.h"
#include "support/SetupSkip.h"

namespace {

using engine::GameObject;
using engine::Transform;
using namespace render_test;

constexpr int kSize = 32;

// A skeleton of hips at the origin and an arm half a unit to its right.
std::vector<Transform*> Skeleton(GameObject* root) {
  auto* hips = GameObject::Create("hips");
  hips->transform().SetParent(&root->transform(), false);
  auto* arm = GameObject::Create("arm");
  arm->transform().SetParent(&hips->transform(), false);
  arm->transform().localPosition = {0.5f, 0, 0};
  return {&hips->transform(), &arm->transform()};
}

// Two squares of side 0.4: one on the hips at (-0.5, 0), one on the arm at (0.5, 0).
std::shared_ptr<engine::Mesh> CostumeMesh() {
  auto mesh = std::make_shared<engine::Mesh>();
  std::vector<engine::Vector3> corners;
  std::vector<engine::BoneWeight> weights;
  std::vector<std::uint32_t> indices;
  for (int bone = 0; bone < 2; ++bone) {
    const float cx = bone == 0 ? -0.5f : 0.5f;
    const auto first = static_cast<std::uint32_t>(corners.size());
    for (auto [dx, dy] : {std::pair{-0.2f, -0.2f}, {0.2f, -0.2f}, {0.2f, 0.2f}, {-0.2f, 0.2f}}) {
      corners.push_back({cx + dx, dy, 0});
      weights.push_back({{bone, 0, 0, 0}, {1, 0, 0, 0}});
    }
    indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
  }
  mesh->SetVertices(std::move(corners));
  mesh->SetBoneWeights(std::move(weights));
  mesh->SetTriangles(std::move(indices));
  // Bound where the bones stand: the inverse of each bone's place.
  engine::Matrix4x4 arm;
  arm.at(0, 3) = -0.5f;
  mesh->SetBindposes({engine::Matrix4x4::Identity(), arm});
  return mesh;
}

class ModelHelperPixelTest : public testing_support::EngineFixture,
                             protected testing_support::OffscreenFrame {
 protected:
  void SetUp() override {
    std::string error;
    if (!OpenContext(engine::GlApi::Desktop33, kSize, kSize, error))
      SKIP_UNLESS_CI() << "no EGL surfaceless context: " << error;
  }

  // RGBA at world (x, y) of the camera that sees -1 to 1.
  std::array<int, 4> At(const engine::Texture2D& frame, float x, float y) const {
    const int px = static_cast<int>((x + 1) * kSize / 2), py = static_cast<int>((1 - y) * kSize / 2);
    const auto& p = frame.GetRawTextureData();
    const std::size_t at = (static_cast<std::size_t>(py) * kSize + px) * 4;
    return {p[at], p[at + 1], p[at + 2], p[at + 3]};
  }
  std::shared_ptr<engine::Texture2D> RenderFrame() {
    Frame();
    return DrawAndRead();
  }

};

TEST_F(ModelHelperPixelTest, TheDressedCostumeFollowsTheBaseSkeleton) {
  AddCamera("camera");
  auto* base = GameObject::Create("Hero");
  auto baseBones = Skeleton(base);
  auto* costume = GameObject::Create("Coat");
  auto costumeBones = Skeleton(costume);
  auto* coat = GameObject::Create("coat");
  coat->transform().SetParent(&costume->transform(), false);
  auto* authored = coat->AddComponent<engine::SkinnedMeshRenderer>();
  authored->sharedMesh = CostumeMesh();
  authored->SetBones(costumeBones);

  auto built = Holmfast::ModelHelper::BuildModel(base, costume, baseBones);
  ASSERT_TRUE(built && built->size() == 1);
  costume->SetActive(false);  // the script's part: the costume itself goes
  // Materials are not carried over: the caller gives the dressed mesh its own.
  (*built)[0]->SetSharedMaterial(MaterialOf("Unlit/Transparent Colored", Solid(0, 255, 0)));

  const std::array<int, 4> green{0, 255, 0, 255};
  auto frame = RenderFrame();
  const auto empty = At(*frame, -0.9f, 0.9f);
  EXPECT_NE(empty, green);
  EXPECT_EQ(At(*frame, -0.5f, 0), green) << "the square on the hips";
  EXPECT_EQ(At(*frame, 0.5f, 0), green) << "the square on the arm";

  // The base raises its arm: the square goes with it. The costume's own arm moves nothing.
  baseBones[1]->localPosition = {0.5f, 0.5f, 0};
  costumeBones[1]->localPosition = {0.5f, -0.7f, 0};
  frame = RenderFrame();
  EXPECT_EQ(At(*frame, -0.5f, 0), green);
  EXPECT_EQ(At(*frame, 0.5f, 0.5f), green) << "the square followed the base's arm up";
  EXPECT_EQ(At(*frame, 0.5f, 0), empty) << "and left where it was";
  EXPECT_EQ(At(*frame, 0.5f, -0.7f), empty) << "the costume's bones no longer count";

  // The whole base moves: every square follows.
  base->transform().localPosition = {0, -0.5f, 0};
  frame = RenderFrame();
  EXPECT_EQ(At(*frame, -0.5f, -0.5f), green);
  EXPECT_EQ(At(*frame, 0.5f, 0), green);
}

}  // namespace
