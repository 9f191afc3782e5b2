// glTF import of a small skinned model written by the test (a glTF text and
// its binary buffer): the node tree, the mesh with its weights, bones and
// bind poses, the clip, all turned into the engine's left-handed space;
// the model text round trip; the objects it makes; and the pack tool's
// model command feeding a real bundle.
#include <gtest/gtest.h>

#include "GltfTestFiles.h"
#include "engine/anim/Animation.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/TextAsset.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/EngineFixture.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "tools/pack/GltfImport.h"

namespace {

using gltf_test::WriteSkinnedTriangle;

// The import tests write one small skinned triangle into the fixture's temporary directory, import
// it and compare the result with numbers worked out by hand. A failed import or parse gives a null
// model and puts the reason in error, so a model is asserted before it is used. The same model is
// then followed through its text form, through the objects Instantiate makes and through the pack
// tool's bundle. Curve finds a curve by property alone, ignoring the path, and gives the first
// match or null; the pointer reaches into the clip, so the model has to outlive it.
const engine::AnimationCurveBinding* Curve(const engine::AnimationClip& clip, const std::string& property) {
  for (auto& binding : clip.curves())
    if (binding.property == property) return &binding;
  return nullptr;
}

class ModelImportTest : public testing_support::EngineFixture {
 protected:
  testing_support::TempDir dir;
};

TEST_F(ModelImportTest, ReadsTheTreeTheSkinnedMeshAndTheClipMirroredIntoTheEngineSpace) {
  std::string error;
  auto model = engine::ImportGltf(WriteSkinnedTriangle(dir), error);
  ASSERT_TRUE(model) << error;
  EXPECT_EQ(model->name, "hero");
  ASSERT_EQ(model->nodes.size(), 4u);
  // Each pair is a node's name and its parent's index, -1 for a root. PathOf(2) climbs these
  // indices: spine, then 1 for hips, then 0 for Armature, where -1 ends the path.
  const std::vector<std::pair<std::string, int>> tree = {{"Armature", -1}, {"hips", 0}, {"spine", 1}, {"body", 0}};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    EXPECT_EQ(model->nodes[i].name, tree[i].first);
    EXPECT_EQ(model->nodes[i].parent, tree[i].second);
  }
  EXPECT_EQ(model->PathOf(2), "Armature/hips/spine");
  EXPECT_FLOAT_EQ(model->nodes[1].position.x, -1) << "x is mirrored";
  EXPECT_FLOAT_EQ(model->nodes[2].position.y, 1);

  ASSERT_EQ(model->meshes.size(), 1u);
  const auto& entry = model->meshes[0];
  EXPECT_EQ(entry.node, 3);
  // Bones are node indices, listed in the order the weights refer to: bone 0 is node 1 (hips),
  // bone 1 is node 2 (spine).
  EXPECT_EQ(entry.bones, (std::vector<int>{1, 2}));
  EXPECT_EQ(entry.rootBone, 1);
  const engine::Mesh& mesh = *entry.mesh;
  ASSERT_EQ(mesh.vertices().size(), 3u);
  EXPECT_FLOAT_EQ(mesh.vertices()[1].x, -1);
  EXPECT_FLOAT_EQ(mesh.vertices()[2].y, 2);
  // Negating one axis reverses the winding, so two corners of each triangle are swapped to keep
  // the same side in front.
  EXPECT_EQ(mesh.GetTriangles(0), (std::vector<std::uint32_t>{0, 2, 1})) << "mirrored triangles are turned";
  // glTF counts v from the top of the image, so the import stores 1 - v: 0 becomes 1, and 0.25
  // becomes 0.75.
  EXPECT_FLOAT_EQ(mesh.uv()[0].y, 1) << "v counts from the bottom";
  EXPECT_FLOAT_EQ(mesh.uv()[2].y, 0.75f);
  ASSERT_EQ(mesh.boneWeights().size(), 3u);
  // This is an index into entry.bones, not a node index, so 1 means spine.
  EXPECT_EQ(mesh.boneWeights()[1].boneIndex[1], 1);
  EXPECT_FLOAT_EQ(mesh.boneWeights()[1].weight[0], 0.5f);
  ASSERT_EQ(mesh.bindposes().size(), 2u);
  EXPECT_FLOAT_EQ(mesh.bindposes()[0].at(0, 3), 1) << "the inverse of hips at x = -1";
  // Spine stands one unit up y from hips, so its inverse moves y by -1.
  EXPECT_FLOAT_EQ(mesh.bindposes()[1].at(1, 3), -1);

  ASSERT_EQ(model->clips.size(), 1u);
  const auto& clip = *model->clips[0];
  EXPECT_EQ(clip.name(), "wave");
  EXPECT_FLOAT_EQ(clip.length(), 1);
  const auto* x = Curve(clip, "localPosition.x");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->path, "Armature/hips/spine");
  EXPECT_FLOAT_EQ(x->curve.keys()[1].value, -2);
  const auto* turnY = Curve(clip, "localRotation.y");
  ASSERT_NE(turnY, nullptr);
  EXPECT_EQ(turnY->path, "Armature/hips");
  // A constant key holds its value until the next key instead of blending, which is why hips has
  // not turned half way through the clip in the instantiation test.
  EXPECT_EQ(turnY->curve.keys()[1].interpolation, engine::Interpolation::Constant);
  // A quarter turn has a half angle of 45 degrees, whose sine and cosine are both 0.7071.
  // Mirroring x negates the quaternion's y and z and keeps x and w, so y changes sign here and w
  // below does not.
  EXPECT_NEAR(turnY->curve.keys()[1].value, -0.70710678f, 1e-6) << "a turn about y goes the other way";
  EXPECT_NEAR(Curve(clip, "localRotation.w")->curve.keys()[1].value, 0.70710678f, 1e-6);
}

TEST_F(ModelImportTest, TheModelTextReadsBackToTheSameModel) {
  std::string error;
  auto model = engine::ImportGltf(WriteSkinnedTriangle(dir), error);
  ASSERT_TRUE(model) << error;
  const std::string text = model->Write();
  auto again = engine::Model::Parse(text, error);
  ASSERT_TRUE(again) << error;
  // Equal texts cover whatever Write puts out; something Write left out would not show up in this
  // comparison.
  EXPECT_EQ(again->Write(), text);
  EXPECT_EQ(again->meshes[0].mesh->GetTriangles(0), model->meshes[0].mesh->GetTriangles(0));
}

TEST_F(ModelImportTest, AModelTextNotInTheFormIsRefusedSayingWhere) {
  // Each text breaks one rule: node 0 names itself as its parent, a triangle uses index 1 when
  // three numbers make a single vertex, or two numbers do not fill a vertex.
  const std::pair<const char*, const char*> cases[] = {
      {"[1]", "not JSON"},
      {R"({"model": 2})", "model: format 1 expected"},
      {R"({"model": 1, "nodes": [{"name": "a", "parent": 0}]})", "nodes[0].parent: a node index (or -1) expected"},
      {R"({"model": 1, "nodes": [{"name": "a"}], "meshes": [{"node": 0, "positions": [0, 0, 0], "subMeshes": [[0, 0, 1]]}]})",
       "meshes[0].subMeshes[0]: vertex indices expected"},
      {R"({"model": 1, "nodes": [{"name": "a"}], "meshes": [{"node": 0, "positions": [0, 0], "subMeshes": []}]})",
       "meshes[0].positions: an array of numbers expected, 3 a vertex"},
  };
  for (auto [text, expected] : cases) {
    std::string error;
    EXPECT_FALSE(engine::Model::Parse(text, error)) << text;
    EXPECT_EQ(error, expected) << text;
  }
}

TEST_F(ModelImportTest, AFileThatIsNoModelIsRefused) {
  std::string error;
  // The JSON is well formed, but the node refers to mesh 4 and the file has no meshes.
  EXPECT_FALSE(engine::ImportGltf(dir.Write("broken.gltf", "{\"asset\": {\"version\": \"2.0\"}, \"nodes\": [{\"mesh\": 4}]}"), error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(engine::ImportGltf(dir / "none.gltf", error));
}

TEST_F(ModelImportTest, InstantiatedTheMeshFollowsItsBonesAndTheClipMovesThem) {
  std::string error;
  auto model = engine::ImportGltf(WriteSkinnedTriangle(dir), error);
  ASSERT_TRUE(model) << error;
  engine::GameObject* root = model->Instantiate();
  EXPECT_EQ(root->name(), "hero");
  engine::Transform* hips = root->transform().Find("Armature/hips");
  engine::Transform* spine = root->transform().Find("Armature/hips/spine");
  ASSERT_TRUE(hips && spine);
  auto* renderer = root->transform().Find("Armature/body")->gameObject()->GetComponent<engine::SkinnedMeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  // The order matters as much as the set: the weights pick bones by position, so a swapped list
  // would bend the mesh with the wrong bones.
  EXPECT_EQ(renderer->bones(), (std::vector<engine::Transform*>{hips, spine}));
  EXPECT_EQ(renderer->rootBone(), hips);

  // At the bind pose the mesh is where it was modelled.
  engine::Mesh baked;
  // In the bind pose each bone's matrix cancels its bind pose, so the baked vertices have to equal
  // the modelled ones.
  renderer->BakeMesh(baked);
  for (std::size_t v = 0; v < 3; ++v) {
    EXPECT_NEAR(baked.vertices()[v].x, model->meshes[0].mesh->vertices()[v].x, 1e-5) << v;
    EXPECT_NEAR(baked.vertices()[v].y, model->meshes[0].mesh->vertices()[v].y, 1e-5) << v;
  }

  auto* animation = root->GetComponent<engine::Animation>();
  ASSERT_NE(animation, nullptr);
  EXPECT_FALSE(animation->isPlaying());
  ASSERT_TRUE(animation->Play("wave"));
  Frames(15, 1.0 / 30);  // half way: spine moved, hips not yet turned (a step at 1 s)
  const float moved = spine->localPosition.x;
  // Half of the way from 0 to -2 is -1. One frame moves spine by 2/30, about 0.067, so the
  // tolerance is too small to hide a clip that is a frame off.
  EXPECT_NEAR(moved, -1, 0.05);
  EXPECT_FLOAT_EQ(hips->localRotation.y, 0);
  renderer->BakeMesh(baked);
  EXPECT_NEAR(baked.vertices()[2].x, moved, 1e-5) << "vertex 2 follows spine alone";
  // Hips leaves the vertex at -1 and spine carries it to -1 + moved; half of each gives -1 + 0.5 *
  // moved, about -1.5.
  EXPECT_NEAR(baked.vertices()[1].x, -1 + 0.5f * moved, 1e-5) << "vertex 1 half hips, half spine";
  EXPECT_NEAR(baked.vertices()[0].x, 0, 1e-5) << "vertex 0 stays with hips";
}

TEST_F(ModelImportTest, ThePackToolWritesAModelABundleCarriesAsText) {
  const std::string source = dir / "src";
  const std::string gltf = WriteSkinnedTriangle(dir);
  // The test does not make the avatar folder itself. The folder's name matters later, as the
  // bundle read below is avatar.bundle3d.
  auto outcome = testing_support::RunProgram({HOLMFAST_PACK, "model", gltf, source + "/avatar/hero.model.json"}, dir.path());
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "imported 4 nodes, 1 meshes and 1 clips into " + source + "/avatar/hero.model.json\n");
  outcome = testing_support::RunProgram({HOLMFAST_PACK, "bundle", "assets", source, dir / "out"}, dir.path());
  ASSERT_EQ(outcome.code, 0) << outcome.err;

  std::string error;
  auto bundle = engine::AssetBundle::LoadFromFile(dir / "out/avatar.bundle3d", error);
  ASSERT_TRUE(bundle) << error;
  ASSERT_TRUE(engine::AssetBundle::AddLoaded(bundle, error)) << error;
  // The asset is asked for without its last extension, hero.model for hero.model.json. The cast
  // gives null for a missing asset and for one of another type, so the one assertion covers both.
  auto asset = std::dynamic_pointer_cast<engine::TextAsset>(bundle->LoadAsset("hero.model"));
  ASSERT_TRUE(asset);
  auto model = engine::Model::Parse(asset->text(), error);
  ASSERT_TRUE(model) << error;
  EXPECT_EQ(model->Instantiate()->transform().Find("Armature/body")->gameObject()->GetComponent<engine::SkinnedMeshRenderer>()->sharedMesh->vertices().size(), 3u);
}

TEST_F(ModelImportTest, ThePackToolSaysWhyAModelCannotBeRead) {
  auto outcome = testing_support::RunProgram({HOLMFAST_PACK, "model", dir.Write("bad.gltf", "{}"), dir / "bad.json"}, dir.path());
  EXPECT_EQ(outcome.code, 1);
  // Only the program name and the path in front of the reason are fixed here; the wording of the
  // reason is left open.
  EXPECT_NE(outcome.err.find("holmfast-pack: " + dir / "bad.gltf" + ": "), std::string::npos) << outcome.err;
}

}  // namespace
