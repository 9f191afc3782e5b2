// Renderers that make their own vertices, on the NullDevice: the strips of
// line and trail renderers (what the batch is given), the points a trail
// records frame by frame, and CPU skinning of a mesh by its bones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/RenderTestScene.h"
#include "engine/core/TransformMatrix.h"
#include "engine/render/Graphics.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "support/EngineFixture.h"

using namespace engine;
using namespace render_test;

namespace {

constexpr double kStep = 0.125;

class OwnVerticesTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    Graphics::SetDevice(device);
    AddCamera("camera");  // orthographic, looking along +z
  }
  void TearDown() override { Graphics::SetDevice(nullptr); }

  // Every vertex drawn in the last frame, in order.
  std::vector<Vertex> Drawn() {
    std::vector<Vertex> out;
    for (const auto& draw : device->draws()) {
      const auto& bytes = device->bufferBytes(draw.vertices);
      std::vector<Vertex> all(bytes.size() / sizeof(Vertex));
      std::memcpy(all.data(), bytes.data(), bytes.size());
      out.insert(out.end(), all.begin() + draw.firstIndex / 6 * 4,
                 all.begin() + (draw.firstIndex + draw.indexCount) / 6 * 4);
    }
    return out;
  }
  std::vector<Vertex> RenderFrame() {
    Frame(kStep);
    device->ClearRecord();
    pipeline.Render();
    return Drawn();
  }

  std::shared_ptr<NullDevice> device = std::make_shared<NullDevice>();
  RenderPipeline pipeline{*device};
  std::shared_ptr<Material> material = MaterialOf("Unlit/Transparent Colored", Solid(255, 255, 255));
};

void ExpectVertex(const Vertex& v, Vector3 p, float u, float vCoord, Color32 c, const std::string& what) {
  EXPECT_NEAR(v.x, p.x, 1e-5) << what;
  EXPECT_NEAR(v.y, p.y, 1e-5) << what;
  EXPECT_NEAR(v.z, p.z, 1e-5) << what;
  EXPECT_NEAR(v.u, u, 1e-5) << what;
  EXPECT_EQ(v.v, vCoord) << what;
  EXPECT_EQ(v.color, c) << what;
}

TEST_F(OwnVerticesTest, LineIsAStripOfQuadsWideningAndShadingAlongItsLength) {
  auto* line = GameObject::Create("line")->AddComponent<LineRenderer>();
  line->SetSharedMaterial(material);
  line->SetPositionCount(3);
  line->SetPosition(0, {0, 0, 0});
  line->SetPosition(1, {1, 0, 0});
  line->SetPosition(2, {1, 3, 0});
  line->SetPosition(9, {5, 5, 5});  // out of range: ignored
  line->startWidth = 0.2f;
  line->endWidth = 1;
  line->startColor = {1, 0, 0, 1};
  line->endColor = {0, 0, 1, 0};

  auto v = RenderFrame();
  ASSERT_EQ(v.size(), 8u) << "two segments";
  ASSERT_EQ(device->draws().size(), 1u);
  // Along the first segment the strip is across y; at the corner it is across
  // the mean direction (1, 3) - (0, 0); at the end across x. A quarter of the way: width 0.4.
  const Color32 start{255, 0, 0, 255}, quarter{191, 0, 64, 191}, end{0, 0, 255, 0};
  const Vector3 cornerSide = Vector3{-3, 1, 0}.normalized() * 0.2f;
  ExpectVertex(v[0], {0, -0.1f, 0}, 0, 0, start, "start, low side");
  ExpectVertex(v[1], Vector3{1, 0, 0} - cornerSide, 0.25f, 0, quarter, "corner, low side");
  ExpectVertex(v[2], Vector3{1, 0, 0} + cornerSide, 0.25f, 1, quarter, "corner, high side");
  ExpectVertex(v[3], {0, 0.1f, 0}, 0, 1, start, "start, high side");
  ExpectVertex(v[5], {1.5f, 3, 0}, 1, 0, end, "end, low side");
  ExpectVertex(v[6], {0.5f, 3, 0}, 1, 1, end, "end, high side");

  // In the object's space the points move with it.
  line->useWorldSpace = false;
  line->transform().localPosition = {10, 0, 0};
  v = RenderFrame();
  EXPECT_NEAR(v[0].x, 10, 1e-5);
  line->SetPositionCount(1);
  EXPECT_TRUE(RenderFrame().empty()) << "one point draws nothing";
  EXPECT_EQ(line->GetPosition(0), (Vector3{0, 0, 0}));
}

TEST_F(OwnVerticesTest, TrailRecordsPointsApartByTheMinimumDistanceAndForgetsOldOnes) {
  GameObject* mover = GameObject::Create("mover");
  auto* trail = mover->AddComponent<TrailRenderer>();
  trail->SetSharedMaterial(material);
  trail->time = 0.5f;
  trail->minVertexDistance = 0.5f;

  const struct {
    float x;
    int points;
  } path[] = {{0, 1}, {0.25f, 1}, {0.5f, 2}, {1.5f, 3}, {1.75f, 3}};
  for (const auto& step : path) {
    mover->transform().localPosition.x = step.x;
    Frame(kStep);
    EXPECT_EQ(trail->positionCount(), step.points) << "at x = " << step.x;
  }
  EXPECT_EQ(trail->GetPosition(1), (Vector3{0.5f, 0, 0}));

  // Drawn from the object back to the oldest point: the object's position first.
  device->ClearRecord();
  pipeline.Render();
  auto v = Drawn();
  ASSERT_EQ(v.size(), 12u) << "the object and three points: three segments";
  EXPECT_NEAR(v[0].x, 1.75f, 1e-5);
  EXPECT_NEAR(v[9].x, 0, 1e-5);

  // Standing still, the points age out: none is younger than 0.5 s after four more frames.
  Frames(3, kStep);
  EXPECT_EQ(trail->positionCount(), 1);
  Frame(kStep);
  EXPECT_EQ(trail->positionCount(), 1) << "the one at 1.5 has gone, the object's place is added again";
  EXPECT_EQ(trail->GetPosition(0), (Vector3{1.75f, 0, 0}));

  trail->emitting = false;
  mover->transform().localPosition.x = 5;
  Frames(5, kStep);
  EXPECT_EQ(trail->positionCount(), 0);
  trail->emitting = true;
  Frame(kStep);
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
}

// Two bones along x: vertex 0 follows bone 0, vertex 1 bone 1, vertex 2 half
// each, vertex 3 a quarter bone 1 and the rest unmoved.
struct SkinnedStrip {
  GameObject* body;
  GameObject* bones[2];
  SkinnedMeshRenderer* renderer;
};

SkinnedStrip MakeStrip(std::shared_ptr<Material> material) {
  SkinnedStrip s;
  s.body = GameObject::Create("body");
  s.body->transform().localPosition = {1, 0, 0};
  for (int i = 0; i < 2; ++i) {
    s.bones[i] = GameObject::Create("bone" + std::to_string(i));
    s.bones[i]->transform().SetParent(&s.body->transform(), false);
    s.bones[i]->transform().localPosition = {static_cast<float>(i), 0, 0};
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->SetVertices({{0, 1, 0}, {1, 1, 0}, {0.5f, 0, 0}, {2, 0, 0}});
  mesh->SetTriangles({0, 1, 2, 1, 3, 2});
  std::vector<BoneWeight> weights(4);
  weights[0] = {{0, 0, 0, 0}, {1, 0, 0, 0}};
  weights[1] = {{1, 0, 0, 0}, {1, 0, 0, 0}};
  weights[2] = {{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}};
  weights[3] = {{1, 0, 0, 0}, {0.25f, 0, 0, 0}};
  mesh->SetBoneWeights(weights);
  // Bound where the bones stand now: each pose is the bone's world-to-local times the body's local-to-world.
  std::vector<Matrix4x4> bindposes;
  for (GameObject* bone : s.bones)
    bindposes.push_back(WorldToLocalMatrix(bone->transform()) * LocalToWorldMatrix(s.body->transform()));
  mesh->SetBindposes(bindposes);
  s.renderer = s.body->AddComponent<SkinnedMeshRenderer>();
  s.renderer->sharedMesh = mesh;
  s.renderer->SetBones({&s.bones[0]->transform(), &s.bones[1]->transform()});
  s.renderer->SetSharedMaterial(std::move(material));
  return s;
}

TEST_F(OwnVerticesTest, SkinningMovesEachVertexByItsWeightedBones) {
  SkinnedStrip s = MakeStrip(material);
  Mesh baked;
  s.renderer->BakeMesh(baked);
  EXPECT_EQ(baked.vertices(), s.renderer->sharedMesh->vertices()) << "at the bind pose nothing moves";
  EXPECT_EQ(baked.GetTriangles(0), s.renderer->sharedMesh->GetTriangles(0));

  // Bone 1 up by 2 and turned a quarter about z around its own origin (1, 0, 0) in body space.
  s.bones[1]->transform().localPosition = {1, 2, 0};
  s.bones[1]->transform().localRotation = Quaternion::Euler(0, 0, 90);
  s.renderer->BakeMesh(baked);
  const Vector3 expected[4] = {
      {0, 1, 0},                    // bone 0 only
      {0, 2, 0},                    // (1, 1) is (0, 1) from bone 1: turned (-1, 0), then at (1, 2)
      {0.75f, 0.75f, 0},            // half (0.5, 0), half bone 1's (1, 1.5)
      {1.75f, 0.75f, 0},            // three quarters (2, 0), a quarter bone 1's (1, 3)
  };
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(baked.vertices()[i].x, expected[i].x, 1e-5) << "vertex " << i;
    EXPECT_NEAR(baked.vertices()[i].y, expected[i].y, 1e-5) << "vertex " << i;
  }

  // Drawn, the same pose in world space: the body stands at x = 1.
  device->ClearRecord();
  pipeline.Render();
  ASSERT_EQ(device->draws().size(), 1u);
  EXPECT_EQ(device->draws()[0].indexCount, 6u);
  std::vector<Vertex> buffer(4);
  std::memcpy(buffer.data(), device->bufferBytes(device->draws()[0].vertices).data(), sizeof(Vertex) * 4);
  EXPECT_NEAR(buffer[1].y, 2, 1e-5) << "skinned into the renderer's space, moved by its matrix";

  // With a root bone it is drawn in that bone's space: the same world pose.
  s.renderer->SetRootBone(&s.bones[1]->transform());
  Frame(kStep);
  s.renderer->BakeMesh(baked);
  EXPECT_NEAR(baked.vertices()[1].y, 2, 1e-5) << "baked meshes stay in the renderer's space";

  // A destroyed bone leaves its share where the mesh has it.
  GameObject::Destroy(s.bones[1]);
  Frame(kStep);
  s.renderer->BakeMesh(baked);
  EXPECT_EQ(baked.vertices(), s.renderer->sharedMesh->vertices());
  EXPECT_EQ(s.renderer->bones()[1], nullptr);
  EXPECT_EQ(s.renderer->rootBone(), nullptr);
}

}  // namespace
