// Scripts create, destroy and equip scene objects through Engine.GameObject,
// and find host classes with Util.GetType.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "script/ScriptHostFixture.h"

namespace {

using engine::GameObject;
using testing_support::ScriptHostFixture;

// A Lua expression and the text tostring gives of it.
struct Case {
  std::string expression;
  std::string expected;
};

// Starts a minimal game whose Main only sets started, so that a test's own scripts make every
// object it looks at. Tests act with Run and then check from both sides, through the engine's C++
// classes and through Lua expressions.
class SceneObjectBindingsTest : public ScriptHostFixture {
 protected:
  void SetUp() override {
    Package({{"game.lua", "game = {} function game.Main(k) started = k .. ':0:0' end\n"
                          // The message of the error f raises, or "no error".
                          "function errorOf(f, ...) local ok, e = pcall(f, ...) return ok and 'no error' or e end\n"}});
    Start();
    ASSERT_TRUE(StartedWith("game:0:0"));
  }

  void Expect(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
  }
};

TEST_F(SceneObjectBindingsTest, NewMakesAnActiveRootObjectTheEngineFinds) {
  Run("made = Engine.GameObject.New('made'); plain = Engine.GameObject.New()");
  // Looked up from C++ by name, and compared by instance ID below, to show that the script holds
  // the engine's own object and not a second one.
  GameObject* made = GameObject::Find("made");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->transform().parent(), nullptr);
  EXPECT_TRUE(made->activeInHierarchy());
  Expect({
      {"made.name", "made"},
      {"Engine.GameObject.Find('made') == made", "true"},
      {"made:GetInstanceID()", std::to_string(made->GetInstanceID())},
      {"plain.name", "GameObject"},
      {"plain:GetInstanceID() ~= made:GetInstanceID()", "true"},
  });
}

TEST_F(SceneObjectBindingsTest, DestroyTakesTheObjectWithItsChildrenAtTheEndOfTheFrame) {
  // Only the parent is handed to Destroy. sameFrame is put together in the same chunk, right after
  // the call, when both names must still be readable.
  Run("parent = Engine.GameObject.New('parent'); child = Engine.GameObject.New('child')\n"
      "child.transform:SetParent(parent.transform)\n"
      "Engine.GameObject.Destroy(parent)\n"
      "sameFrame = parent.name .. '/' .. child.name");
  EXPECT_EQ(Eval("sameFrame"), "parent/child") << "alive until the end of the frame";
  Frame();
  EXPECT_EQ(GameObject::Find("parent"), nullptr);
  // The script's variables outlive the objects and are not set to nil: tostring marks them as
  // destroyed, and passing one to Destroy again is an error. A plain nil is accepted and does
  // nothing.
  Expect({
      {"parent", "Engine.GameObject (destroyed)"},
      {"child", "Engine.GameObject (destroyed)"},
      {"errorOf(Engine.GameObject.Destroy, parent)",
       "Engine.GameObject.Destroy: argument 1: the Engine.GameObject has been destroyed"},
      {"errorOf(Engine.GameObject.Destroy, nil)", "no error"},
  });
}

TEST_F(SceneObjectBindingsTest, DestroyTakesAComponentAndRefusesATransform) {
  Run("holder = Engine.GameObject.New('holder'); animator = holder:AddComponent('Engine.Animator')\n"
      "Engine.GameObject.Destroy(animator)");
  // The component goes at the end of the frame, while the object that held it stays usable.
  Frame();
  // The transform is turned down by its type when the arguments are matched, so the message lists
  // the accepted forms.
  Expect({
      {"holder:GetComponent('Engine.Animator')", "nil"},
      {"animator", "Engine.Animator (destroyed)"},
      {"holder.name", "holder"},
      {"errorOf(Engine.GameObject.Destroy, holder.transform)",
       "Engine.GameObject.Destroy: takes (Engine.GameObject) or (Engine.Component) or (Engine.GameObject, number) or (Engine.Component, number), got (Engine.Transform)"},
  });
}

TEST_F(SceneObjectBindingsTest, ComponentsAreAddedAndFoundByClassNameOrType) {
  // One component is added by a type from GetType and the other by name. The order matters below:
  // the animator is added first, so a search for Engine.Component finds it and not the label.
  Run("holder = Engine.GameObject.New('holder')\n"
      "animator = holder:AddComponent(Holmfast.Util.GetType('Engine', 'Animator'))\n"
      "label = holder:AddComponent('UILabel')");
  GameObject* holder = GameObject::Find("holder");
  ASSERT_NE(holder, nullptr);
  EXPECT_NE(holder->GetComponent<engine::Animator>(), nullptr) << "the engine's object carries it";
  Expect({
      {"animator.gameObject == holder", "true"},
      {"holder:GetComponent('Engine.Animator') == animator", "true"},
      {"holder:GetComponent(Holmfast.Util.GetType('Engine', 'Animator')) == animator", "true"},
      {"label.gameObject == holder", "true"},
      {"holder:GetComponent('UIWidget') == label", "true"},  // a base class finds the derived component
      {"holder:GetComponent('Engine.Component') == animator", "true"},  // the first that is one
      {"holder:GetComponent('UISprite')", "nil"},
      {"Engine.GameObject.New('bare'):GetComponent('Engine.Animator')", "nil"},
  });
}

TEST_F(SceneObjectBindingsTest, UnknownOrNonComponentClassesAreErrorsNamingThem) {
  Run("holder = Engine.GameObject.New('holder')");
  // Methods are passed to errorOf without a colon, so holder is given again as the object. The
  // namespace is required, so plain Animator is unknown. A nil class counts as an empty name,
  // whereas a boolean matches no accepted form.
  Expect({
      {"errorOf(holder.AddComponent, holder, 'Holmfast.Nothing')",
       "Engine.GameObject.AddComponent: no class 'Holmfast.Nothing'"},
      {"errorOf(holder.AddComponent, holder, 'Holmfast.VersionCfg')",
       "Engine.GameObject.AddComponent: Holmfast.VersionCfg is not a component that can be added"},
      {"errorOf(holder.GetComponent, holder, 'Animator')", "Engine.GameObject.GetComponent: no class 'Animator'"},
      {"errorOf(holder.AddComponent, holder, nil)", "Engine.GameObject.AddComponent: no class ''"},
      {"errorOf(holder.AddComponent, holder, true)",
       "Engine.GameObject.AddComponent: takes (string) or (Engine.Type), got (boolean)"},
  });
  // The transform is not counted among the components, so an empty list means that none of the
  // refused calls added anything.
  EXPECT_TRUE(GameObject::Find("holder")->components().empty());
}

TEST_F(SceneObjectBindingsTest, GetTypeGivesTheHostClassOrNil) {
  // Asking twice must give values that compare equal, so scripts can compare types with ==.
  Expect({
      {"Holmfast.Util.GetType('Holmfast', 'VersionCfg').FullName", "Holmfast.VersionCfg"},
      {"Holmfast.Util.GetType('Holmfast', 'VersionCfg').Name", "VersionCfg"},
      {"Holmfast.Util.GetType('Holmfast', 'VersionCfg').Namespace", "Holmfast"},
      {"Holmfast.Util.GetType('Holmfast', 'VersionCfg') == Holmfast.Util.GetType('Holmfast', 'VersionCfg')", "true"},
      {"Holmfast.Util.GetType('Holmfast', 'Nothing')", "nil"},
      {"Holmfast.Util.GetType('Engine', 'VersionCfg')", "nil"},  // the namespace is part of the name
  });
}

TEST_F(SceneObjectBindingsTest, DontDestroyOnLoadKeepsTheWholeTreeAcrossASceneChange) {
  // The call is made on the child, yet the parent must survive too; dropped is never marked and
  // shows that the scene change does destroy objects.
  Run("kept = Engine.GameObject.New('kept'); keptChild = Engine.GameObject.New('keptChild')\n"
      "keptChild.transform:SetParent(kept.transform)\n"
      "dropped = Engine.GameObject.New('dropped')\n"
      "Engine.GameObject.DontDestroyOnLoad(keptChild)\n"  // marks the root of its tree
      "Engine.GameObject.DontDestroyOnLoad(nil)");
  // The objects are checked only after a frame has carried out the scene change.
  engine->LoadScene("next");
  Frame();
  Expect({
      {"kept.name .. '/' .. keptChild.name", "kept/keptChild"},
      {"dropped", "Engine.GameObject (destroyed)"},
  });
}

}  // namespace
