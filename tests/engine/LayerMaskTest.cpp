/*
 * Checks the mapping between layer names, layer numbers and bit masks. The name table is static
 * and shared, so the fixture restores it after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/LayerMask.h"

using engine::LayerMask;

namespace {

class LayerMaskTest : public ::testing::Test {
 protected:
  // The destructor also runs after a failed assertion, so renamed layers do not reach the next
  // test.
  ~LayerMaskTest() override { LayerMask::ResetLayerNames(); }
};

TEST_F(LayerMaskTest, TheUsualNamesAndNumbers) {
  struct Row {
    const char* name;
    int layer;
  };
  // A layer of -1 means not found; "ui" shows that case matters.
  for (const Row& row : std::vector<Row>{{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4},
                                         {"UI", 5}, {"", -1}, {"ui", -1}, {"Nothing", -1}}) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(LayerMask::NameToLayer(row.name), row.layer);
    // There is no layer to turn back into a name in the -1 rows.
    if (row.layer >= 0) {
      EXPECT_EQ(LayerMask::LayerToName(row.layer), row.name);
    }
  }
  for (int unnamed : {3, 6, 31, 32, -1}) EXPECT_EQ(LayerMask::LayerToName(unnamed), "") << unnamed;
}

TEST_F(LayerMaskTest, NamesAreSettableAndMasksFollowThem) {
  LayerMask::SetLayerName(8, "Hero");
  LayerMask::SetLayerName(31, "Top");
  LayerMask::SetLayerName(32, "Beyond");  // out of range: ignored
  EXPECT_EQ(LayerMask::NameToLayer("Hero"), 8);
  EXPECT_EQ(LayerMask::NameToLayer("Beyond"), -1);
  // Each name sets the bit of its layer: 1 + 32 + 256 = 289.
  EXPECT_EQ(LayerMask::GetMask({"Default", "UI", "Hero"}), (1 << 0) | (1 << 5) | (1 << 8));
  EXPECT_EQ(LayerMask::GetMask({"Top"}), static_cast<int>(1u << 31)) << "the top layer is the sign bit";
  EXPECT_EQ(LayerMask::GetMask({"Nothing", "Water"}), 1 << 4) << "unknown names add nothing";
  LayerMask::SetLayerName(5, "");
  EXPECT_EQ(LayerMask::NameToLayer("UI"), -1) << "an empty name unnames the layer";
  EXPECT_EQ(LayerMask::NameToLayer(""), -1) << "an unnamed layer is not found by the empty name";
}

}  // namespace
