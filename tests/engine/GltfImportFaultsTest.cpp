// glTF files that lie about their data: accessors shorter than the vertices
// they describe, counts their bytes cannot back, numbers the model text
// cannot hold. Each is refused with an error naming the accessor or node,
// before anything is allocated for it; and the pack tool's model command
// never exits 0 with a text the engine refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "GltfTestFiles.h"
#include "engine/anim/Model.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "tools/pack/GltfImport.h"

namespace {

using gltf_test::SkinnedTriangle;
using gltf_test::json;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One way to break a good triangle. The spoil function changes it in memory before it is written,
// and the error is compared whole, so the exact wording, accessor index and names are part of what
// is tested.
struct FaultCase {
  const char* name;
  std::function<void(SkinnedTriangle&)> spoil;
  std::string error;
};

class GltfImportFaultsTest : public testing::Test {
 protected:
  // Each test gets its own folder, since gtest builds a new fixture for each.
  testing_support::TempDir dir;
};

TEST_F(GltfImportFaultsTest, AFileThatLiesAboutItsDataIsRefusedNamingWhere) {
  // The wrapping count is 2^62: at 12 bytes a position that is 3 * 2^64, which is 0 in 64 bits, so
  // a size check that simply multiplies would let it pass. The NaN sits in the fourth float, the x
  // of the second position, hence element 1. The translation of 1e39 is a valid double but lies
  // above the largest float, about 3.4e38.
  const FaultCase cases[] = {
      {"texture coordinates for fewer vertices than the positions",
       [](SkinnedTriangle& t) { t.writer.AccessorAt(t.uv)["count"] = 2; },
       "accessor 1 (TEXCOORD_0 of mesh 'triangle'): 2 elements, but 3 needed"},
      {"joints for fewer vertices", [](SkinnedTriangle& t) { t.writer.AccessorAt(t.joints)["count"] = 2; },
       "accessor 2 (JOINTS_0 of mesh 'triangle'): 2 elements, but 3 needed"},
      {"weights for fewer vertices", [](SkinnedTriangle& t) { t.writer.AccessorAt(t.weights)["count"] = 1; },
       "accessor 3 (WEIGHTS_0 of mesh 'triangle'): 1 element, but 3 needed"},
      {"positions without a buffer view",
       [](SkinnedTriangle& t) {
         // glTF allows an accessor without a view and reads it as zeros, so no bytes limit its
         // count. Here that is refused for positions, whatever the count says.
         t.writer.AccessorAt(t.positions).erase("bufferView");
         t.writer.AccessorAt(t.positions)["count"] = 1000000;
       },
       "accessor 0 (POSITION of mesh 'triangle'): no buffer view holds its elements"},
      {"a count whose bytes wrap past 2^64",
       [](SkinnedTriangle& t) { t.writer.AccessorAt(t.positions)["count"] = 4611686018427387904u; },
       "accessor 0 (POSITION of mesh 'triangle'): its 4611686018427387904 elements reach past its buffer view"},
      {"positions of two components", [](SkinnedTriangle& t) { t.writer.AccessorAt(t.positions)["type"] = "VEC2"; },
       "accessor 0 (POSITION of mesh 'triangle'): 3 components an element expected, not 2"},
      {"fewer inverse bind matrices than joints", [](SkinnedTriangle& t) { t.writer.AccessorAt(t.inverse)["count"] = 1; },
       "accessor 5 (inverse bind matrices of skin ''): 1 element, but at least 2 needed"},
      {"a NaN position", [](SkinnedTriangle& t) { t.writer.Replace<float>(t.positions, {0, 0, 0, kNaN, 0, 0}); },
       "accessor 0 (POSITION of mesh 'triangle'): element 1 is not a finite number"},
      {"an infinite key value",
       [](SkinnedTriangle& t) {
         // Replace overwrites only as many bytes as it is given: the fourth float is the x of the
         // second key, and the last two floats keep their old values.
         t.writer.Replace<float>(t.moves, {0, 1, 0, std::numeric_limits<float>::infinity()});
       },
       "accessor 7 (values of animation 'wave'): element 1 is not a finite number"},
      {"joints of 32 bits",
       [](SkinnedTriangle& t) {
         // Adds a new accessor and leaves the old joints in the file unused. The document was
         // built with the old index, so the attribute has to be pointed at the new one. The
         // component type is what gets refused, not the large value.
         const int wide = t.writer.Accessor<std::uint32_t>({0, 0, 0, 0, 0, 1, 0, 0, 4000000000u, 0, 0, 0},
                                                           gltf_test::kUnsignedInt, "VEC4", 3);
         t.doc["meshes"][0]["primitives"][0]["attributes"]["JOINTS_0"] = wide;
       },
       "JOINTS_0 of mesh 'triangle': joints are unsigned bytes or shorts"},
      {"a translation past the float range", [](SkinnedTriangle& t) { t.doc["nodes"][1]["translation"] = {1e39, 0, 0}; },
       "node 'hips' translation: 1e+39 is out of range for float"},
      {"a matrix whose scale passes the float range",
       [](SkinnedTriangle& t) {
         // A glTF node has either a matrix or separate translation, rotation and scale, so the
         // translation must go first. 1e20 fits a float, but its square, needed for the length of
         // the matrix column, is 1e40 and does not.
         t.doc["nodes"][2].erase("translation");
         t.doc["nodes"][2]["matrix"] = {1e20, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
       },
       "node 'spine' matrix: its scale or rotation is out of range for float"},
  };
  for (const FaultCase& c : cases) {
    // A fresh triangle for each case, so that faults do not add up; the files of the case before
    // are overwritten.
    SkinnedTriangle triangle;
    c.spoil(triangle);
    std::string error;
    EXPECT_FALSE(engine::ImportGltf(triangle.Write(dir), error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

TEST_F(GltfImportFaultsTest, ThePackToolRefusesANaNAndWritesNothing) {
  SkinnedTriangle triangle;
  triangle.writer.Replace<float>(triangle.positions, {0, 0, 0, kNaN, 0, 0});
  const std::string gltf = triangle.Write(dir);
  // Runs the real program, so exit code, error output and the absence of a result file are checked
  // together.
  auto outcome = testing_support::RunProgram({HOLMFAST_PACK, "model", gltf, dir / "hero.model.json"}, dir.path());
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.err, "holmfast-pack: " + gltf + ": accessor 0 (POSITION of mesh 'triangle'): element 1 is not a finite number\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "hero.model.json"));
}

TEST_F(GltfImportFaultsTest, AJointOfNoWeightOutsideTheSkinIsWrittenAsOneTheTextReadsBack) {
  SkinnedTriangle triangle;
  // Four joints a vertex. The first vertex names joint 7 and the second joint 200, both with
  // weight 0 and both outside a skin of two joints. The file is accepted and those indices are
  // written as 0, while joint 1 of the second vertex, with weight 0.5, is kept.
  triangle.writer.Replace<std::uint8_t>(triangle.joints, {0, 7, 0, 0, 0, 1, 200, 0, 1, 0, 0, 0});
  auto outcome =
      testing_support::RunProgram({HOLMFAST_PACK, "model", triangle.Write(dir), dir / "hero.model.json"}, dir.path());
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  std::string error;
  // Parsing with the engine's own reader shows that the tool's output is accepted, not just that
  // it was written.
  auto model = engine::Model::Parse(dir.Read("hero.model.json"), error);
  ASSERT_TRUE(model) << error;
  const auto& weights = model->meshes[0].mesh->boneWeights();
  EXPECT_EQ(weights[0].boneIndex[1], 0) << "weight 0 at joint 7 of a skin of two";
  EXPECT_EQ(weights[1].boneIndex[1], 1) << "a weighted joint stays";
  EXPECT_EQ(weights[1].boneIndex[2], 0);
}

// The current folder of this process, for the programs it starts, until the end of the scope.
class InFolder {
 public:
  // The old folder is saved in the initialiser, before the body changes it. The current folder
  // belongs to the whole process, so it must be put back for later tests.
  explicit InFolder(const std::string& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolder() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

TEST_F(GltfImportFaultsTest, ThePackToolWritesABareFileNameIntoTheCurrentFolder) {
  const std::string gltf = SkinnedTriangle().Write(dir);
  InFolder here(dir.path());
  // A bare file name has an empty parent path, which must be taken as the current folder and not
  // as a missing one.
  auto outcome = testing_support::RunProgram({HOLMFAST_PACK, "model", gltf, "hero.model.json"}, dir.path());
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  // The nodes are Armature, hips, spine and body. The tool does not adapt the plural, so "1
  // meshes" is expected as it stands.
  EXPECT_EQ(outcome.out, "imported 4 nodes, 1 meshes and 1 clips into hero.model.json\n");
  std::string error;
  EXPECT_TRUE(engine::Model::Parse(dir.Read("hero.model.json"), error)) << error;
}

}  // namespace
