// Dressing a base skeleton with a costume's skinned meshes: bones matched by
// name, the problems logged one line each, renderers reused by name.
#include <gtest/gtest.h>

#include "effects/ModelHelper.h"
#include "support/EngineFixture.h"

namespace {

using engine::GameObject;
using engine::SkinnedMeshRenderer;
using engine::Transform;
using Holmfast::ModelHelper;

// Checks how the skinned meshes of a costume are set up again under a base object, without drawing
// anything. The fixture builds two skeletons with matching bone names; a test adds costume meshes,
// calls BuildModel with a list of base bones, then inspects the returned renderers and the logged
// errors. Bones are compared as pointers, so a renderer still tied to the costume's own hips fails
// even though the name is the same. Errors are compared as whole lists, so an extra or repeated
// message fails too.
Transform* Child(Transform* parent, const std::string& name) {
  auto* object = GameObject::Create(name);
  object->transform().SetParent(parent, false);
  return &object->transform();
}

// All submeshes share the same three vertices and the same triangle. Weights and bind poses are
// left out, as these tests look only at the bone lists and the number of submeshes.
std::shared_ptr<engine::Mesh> MeshWithSubMeshes(int count) {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  for (int i = 0; i < count; ++i) mesh->SetTriangles({0, 1, 2}, i);
  return mesh;
}

// A base "Hero" with the skeleton hips/spine/head, and a costume "Coat"
// whose skeleton has the same names.
class ModelHelperTest : public testing_support::EngineFixture {
 protected:
  // The costume has no head, so it uses only some of the base's bones.
  ModelHelperTest() {
    base = GameObject::Create("Hero");
    hips = Child(&base->transform(), "hips");
    spine = Child(hips, "spine");
    head = Child(spine, "head");
    costume = GameObject::Create("Coat");
    auto* costumeHips = Child(&costume->transform(), "hips");
    costumeSpine = Child(costumeHips, "spine");
    // The order matters: a bone's place in this list is its index in the renderer, here 0 for hips
    // and 1 for spine.
    costumeBones = {costumeHips, costumeSpine};
  }

  // Puts the renderer directly under the costume, beside its hips. A null mesh is allowed and
  // serves the test of a renderer without one. The first bone becomes the root bone, or none if
  // the list is empty.
  SkinnedMeshRenderer* CostumeMesh(const std::string& name, std::shared_ptr<engine::Mesh> mesh,
                                   std::vector<Transform*> bones) {
    auto* renderer = Child(&costume->transform(), name)->gameObject()->AddComponent<SkinnedMeshRenderer>();
    renderer->sharedMesh = std::move(mesh);
    renderer->SetBones(bones);
    renderer->SetRootBone(bones.empty() ? nullptr : bones[0]);
    return renderer;
  }

  std::vector<Transform*> BaseBones() const { return {hips, spine, head}; }

  GameObject* base = nullptr;
  GameObject* costume = nullptr;
  Transform *hips = nullptr, *spine = nullptr, *head = nullptr, *costumeSpine = nullptr;
  std::vector<Transform*> costumeBones;
};

TEST_F(ModelHelperTest, RedrawsEachCostumeMeshUnderTheBaseWithTheBaseBones) {
  auto mesh = MeshWithSubMeshes(1);
  CostumeMesh("coat_body", mesh, costumeBones);
  // This mesh lists only the spine, so its index 0 must become the base's spine, which is index 1
  // there. Matching by position instead of by name would give the hips.
  CostumeMesh("coat_sleeve", MeshWithSubMeshes(1), {costumeSpine});

  auto result = ModelHelper::BuildModel(base, costume, BaseBones());
  ASSERT_TRUE(result);
  ASSERT_EQ(result->size(), 2u);
  SkinnedMeshRenderer* body = (*result)[0];
  EXPECT_EQ(body->gameObject()->name(), "coat_body");
  EXPECT_EQ(body->transform().parent(), &base->transform());
  // The mesh is shared with the costume, not copied.
  EXPECT_EQ(body->sharedMesh, mesh);
  EXPECT_EQ(body->bones(), (std::vector<Transform*>{hips, spine}));
  EXPECT_EQ(body->rootBone(), hips);
  EXPECT_EQ((*result)[1]->bones(), std::vector<Transform*>{spine});
  EXPECT_EQ((*result)[1]->rootBone(), spine);
  EXPECT_TRUE(Messages(engine::LogType::Error).empty());
}

// One argument is absent at a time, so each must be enough to stop the work before anything is
// created under the base. An absent bone list is nullopt, which is not the same as an empty list.
TEST_F(ModelHelperTest, AbsentArgumentsGiveNothing) {
  CostumeMesh("coat_body", MeshWithSubMeshes(1), costumeBones);
  EXPECT_FALSE(ModelHelper::BuildModel(nullptr, costume, BaseBones()));
  EXPECT_FALSE(ModelHelper::BuildModel(base, nullptr, BaseBones()));
  EXPECT_FALSE(ModelHelper::BuildModel(base, costume, std::nullopt));
  EXPECT_EQ(base->transform().Find("coat_body"), nullptr);
}

TEST_F(ModelHelperTest, ADuplicateBoneNameIsLoggedOnceAndTheFirstIsUsed) {
  CostumeMesh("coat_body", MeshWithSubMeshes(1), costumeBones);
  Transform* otherHips = Child(head, "hips");
  // The null entry is passed over without a message, and the second hips comes last, so the first
  // one must win.
  auto result = ModelHelper::BuildModel(base, costume, std::vector<Transform*>{hips, nullptr, spine, otherHips});
  ASSERT_TRUE(result);
  EXPECT_EQ(Messages(engine::LogType::Error), std::vector<std::string>{"Hero 中的骨骼有重名 boneName:hips"});
  EXPECT_EQ((*result)[0]->bones(), (std::vector<Transform*>{hips, spine}));
}

TEST_F(ModelHelperTest, ARendererWithoutAMeshIsLoggedAndSkipped) {
  // The renderer without a mesh is added first, so skipping it must not end the loop before
  // coat_body.
  CostumeMesh("coat_empty", nullptr, costumeBones);
  CostumeMesh("coat_body", MeshWithSubMeshes(1), costumeBones);
  auto result = ModelHelper::BuildModel(base, costume, BaseBones());
  ASSERT_TRUE(result);
  ASSERT_EQ(result->size(), 1u);
  EXPECT_EQ((*result)[0]->gameObject()->name(), "coat_body");
  EXPECT_EQ(Messages(engine::LogType::Error),
            std::vector<std::string>{"获取不到网格信息 MeshGameObjectName:Coat MeshName:coat_empty"});
  EXPECT_EQ(base->transform().Find("coat_empty"), nullptr);
}

TEST_F(ModelHelperTest, MissingBonesLeaveEmptySlotsAndTheRestStaysMapped) {
  Transform* tail = Child(costumeSpine, "tail");
  Transform* gone = Child(costumeSpine, "gone");
  // The slots are hips, gone, tail and spine: one bone destroyed before the build and one whose
  // name the base does not have, with good bones on either side.
  CostumeMesh("coat_body", MeshWithSubMeshes(1), {costumeBones[0], gone, tail, costumeSpine});
  GameObject::Destroy(gone->gameObject());
  Frame();  // destruction happens at the end of the frame
  auto result = ModelHelper::BuildModel(base, costume, BaseBones());
  ASSERT_TRUE(result);
  // Vertices refer to bones by index, so a missing bone keeps its slot as null. Dropping the two
  // would move spine from index 3 to 1 and tie its vertices to the wrong bone.
  EXPECT_EQ((*result)[0]->bones(), (std::vector<Transform*>{hips, nullptr, nullptr, spine}));
  // The destroyed bone is reported by its position counted from 1, so index 1 appears as 2; the
  // unmatched one is reported by name.
  EXPECT_EQ(Messages(engine::LogType::Error),
            (std::vector<std::string>{"时装Mesh中引用了不存在的骨骼 BaseBone:Hero MeshBone:Coat BoneIndex(1开始):2",
                                      "在基础骨骼中找不到指定骨骼 BaseBone:Hero MeshBone:Coat BoneName:tail"}));
}

TEST_F(ModelHelperTest, ARootBoneTheBaseLacksIsTheBaseItself) {
  auto* renderer = CostumeMesh("coat_body", MeshWithSubMeshes(1), costumeBones);
  // Overrides the root bone that CostumeMesh set to the costume's hips.
  renderer->SetRootBone(nullptr);
  auto result = ModelHelper::BuildModel(base, costume, BaseBones());
  EXPECT_EQ((*result)[0]->rootBone(), &base->transform());
}

TEST_F(ModelHelperTest, ASubMeshCountRepeatsTheMappedBones) {
  CostumeMesh("coat_body", MeshWithSubMeshes(2), costumeBones);
  auto result = ModelHelper::BuildModel(base, costume, BaseBones());
  // The mapped list appears once per submesh: two bones and two submeshes give four entries.
  EXPECT_EQ((*result)[0]->bones(), (std::vector<Transform*>{hips, spine, hips, spine}));
}

TEST_F(ModelHelperTest, ObjectsOfTheSameNameAreReusedAndBuildingAgainOverwrites) {
  // A child of that name already under the base (found by path): its renderer is reused.
  auto* existing = Child(&base->transform(), "coat_body")->gameObject()->AddComponent<SkinnedMeshRenderer>();
  CostumeMesh("coat_body", MeshWithSubMeshes(1), costumeBones);
  auto first = ModelHelper::BuildModel(base, costume, BaseBones());
  EXPECT_EQ((*first)[0], existing);

  auto other = MeshWithSubMeshes(1);
  // Changes the mesh on the costume's renderer, not the base's, so the new mesh can reach the base
  // only through the second build.
  costume->transform().Find("coat_body")->gameObject()->GetComponent<SkinnedMeshRenderer>()->sharedMesh = other;
  auto second = ModelHelper::BuildModel(base, costume, BaseBones());
  EXPECT_EQ((*second)[0], existing);
  EXPECT_EQ(existing->sharedMesh, other);
  EXPECT_EQ(base->transform().childCount(), 2) << "hips and coat_body, no second object";
}

TEST_F(ModelHelperTest, OnlyTheActivePartOfTheCostumeCounts) {
  CostumeMesh("coat_body", MeshWithSubMeshes(1), costumeBones);
  // Only this mesh's own object is switched off; the costume and its bones stay active.
  CostumeMesh("coat_hidden", MeshWithSubMeshes(1), costumeBones)->gameObject()->SetActive(false);
  auto result = ModelHelper::BuildModel(base, costume, BaseBones());
  ASSERT_EQ(result->size(), 1u);
  EXPECT_EQ((*result)[0]->gameObject()->name(), "coat_body");
}

}  // namespace
