/*
 * Checks Util::SetLayer and Util::GetLayer on a small object tree that each test gets afresh.
 * SetLayer takes a layer name, looks up its number and writes it to the object and all its
 * descendants; GetLayer goes back from number to name. Refused calls are told by the logged text
 * and by layers still at 0.
 */
#include <gtest/gtest.h>

#include "engine/core/LayerMask.h"
#include "script/UtilObjects.h"
#include "support/EngineFixture.h"

using engine::GameObject;
using engine::LogType;
namespace Util = Holmfast::Util;

namespace {

// root
//   panel
//     hidden   (inactive)
//       icon
//   label
class UtilLayersTest : public testing_support::EngineFixture {
 protected:
  UtilLayersTest() {
    root = GameObject::Create("root");
    panel = Child("panel", root);
    hidden = Child("hidden", panel);
    hidden->SetActive(false);
    // Sits below an inactive parent, so SetLayer reaches it only by walking through `hidden`.
    icon = Child("icon", hidden);
    label = Child("label", root);
  }
  static GameObject* Child(const char* name, GameObject* parent) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetParent(&parent->transform());
    return o;
  }
  GameObject *root, *panel, *hidden, *icon, *label;
};

TEST_F(UtilLayersTest, SetLayerReachesEveryObjectBelowInactiveOnesIncluded) {
  Util::SetLayer(panel, "UI");
  for (GameObject* o : {panel, hidden, icon}) EXPECT_EQ(o->layer, 5) << o->name();
  EXPECT_EQ(root->layer, 0);
  EXPECT_EQ(label->layer, 0) << "a sibling is not below";
  EXPECT_EQ(Util::GetLayer(icon), "UI");
  EXPECT_EQ(Util::GetLayer(root), "Default");
  EXPECT_EQ(Util::GetLayer(nullptr), "");
}

TEST_F(UtilLayersTest, RefusalsChangeNothing) {
  Util::SetLayer(nullptr, "UI");
  // A null object prints as nothing, which leaves two spaces before layerName.
  EXPECT_TRUE(Logged(LogType::Error, "gameObject is null or layerName is null. gameObject:  layerName: UI"));
  Util::SetLayer(panel, "");
  EXPECT_TRUE(Logged(LogType::Error,
                     "gameObject is null or layerName is null. gameObject: panel (Engine.GameObject) layerName: "));
  Util::SetLayer(panel, "Nowhere");
  EXPECT_TRUE(Logged(LogType::Error, "SetLayer: no layer named Nowhere"));
  for (GameObject* o : {root, panel, hidden, icon, label}) EXPECT_EQ(o->layer, 0) << o->name();
}

TEST_F(UtilLayersTest, GetLayerOfAnUnnamedLayerIsEmpty) {
  icon->layer = 17;
  EXPECT_EQ(Util::GetLayer(icon), "");
  engine::LayerMask::SetLayerName(17, "Effects");
  EXPECT_EQ(Util::GetLayer(icon), "Effects");
  // The name was set on LayerMask itself, not on an object of this test, so it is taken back here.
  engine::LayerMask::ResetLayerNames();
}

}  // namespace
