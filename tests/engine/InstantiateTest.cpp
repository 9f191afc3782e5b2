/*
 * Copies small object trees with GameObject::Instantiate and compares the copies with their
 * originals. Most tests start from the fixture's template, whose components refer to each other,
 * to an object inside the tree and to one outside it; a copy must point at its own counterparts
 * for the first two and at the same object for the last. The probes record their lifecycle calls
 * in the shared `calls` list, which has to be cleared before the step whose calls are compared.
 */
#include <gtest/gtest.h>

#include "ContentTestComponents.h"
#include "engine/assets/Content.h"
#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"

using namespace engine;
using content_test::calls;
using content_test::LabelProbe;
using content_test::Probe;
using testing_support::EngineFixture;

namespace {

class InstantiateTest : public EngineFixture {
 protected:
  // The list of calls is global and outlives a single test, so it is emptied here before each one.
  InstantiateTest() {
    content_test::RegisterAll();
    calls.clear();
  }

  // root (LabelProbe) / child (Probe, disabled) / grandchild (inactive); the
  // probes refer to each other, to the grandchild's transform and to `outside`.
  std::shared_ptr<GameObject> Template() {
    // The returned pointer owns the template, so a test must keep it for as long as it copies from
    // or reads the tree.
    auto root = GameObject::CreateTemplate("root");
    root->layer = 3;
    root->transform().localPosition = {1, 2, 3};
    GameObject* child = root->AddTemplateChild("child");
    child->transform().localScale = {2, 2, 2};
    GameObject* grandchild = child->AddTemplateChild("grandchild");
    grandchild->SetActive(false);
    // Components are added only after the whole tree exists, since their references need the
    // grandchild, and the child's probe in turn needs this label.
    auto* label = root->AddComponent<LabelProbe>();
    label->depth = 4;
    label->label = "title";
    label->steps = {1, 2};
    // The target names the grandchild itself and the anchor its transform, so remapping is checked
    // for objects and for components.
    label->target = Ref<GameObject>(grandchild);
    label->anchor = &grandchild->transform();
    auto* probe = child->AddComponent<Probe>();
    // The peer is declared as the base type but points at a LabelProbe, so the copy has to find
    // the counterpart of a derived component.
    probe->peer = Ref<Probe>(label);
    probe->target = Ref<GameObject>(outside);
    probe->SetEnabled(false);
    return root;
  }

  // Stands for anything outside the copied tree. As a member initializer it runs after the
  // EngineFixture constructor and before this fixture's constructor body, so it exists before
  // Template() uses it.
  GameObject* outside = GameObject::Create("outside");
};

TEST_F(InstantiateTest, CopyOfATemplateIsADeepLiveTreeWithItsReferencesRemapped) {
  auto original = Template();
  GameObject* clone = GameObject::Instantiate(*original);
  ASSERT_TRUE(clone);
  EXPECT_FALSE(clone->isTemplate());
  EXPECT_EQ(clone->sceneId(), engine->sceneId());
  EXPECT_EQ(clone->name(), "root(Clone)");
  EXPECT_NE(clone->GetInstanceID(), original->GetInstanceID());
  EXPECT_EQ(clone->layer, 3);
  EXPECT_EQ(clone->transform().localPosition, (Vector3{1, 2, 3}));
  // The path is relative to the clone, so these are the copy's own objects, against which the
  // references are compared further down.
  GameObject* child = clone->transform().Find("child")->gameObject();
  GameObject* grandchild = clone->transform().Find("child/grandchild")->gameObject();
  EXPECT_NE(child, original->transform().GetChild(0)->gameObject());
  EXPECT_EQ(child->transform().localScale, (Vector3{2, 2, 2}));
  EXPECT_FALSE(grandchild->activeSelf());
  EXPECT_EQ(GameObject::Find("root(Clone)/child"), child) << "the copy is in the scene";

  auto* label = clone->GetComponent<LabelProbe>();
  auto* probe = child->GetComponent<Probe>();
  // Both pointers are dereferenced below, so the test stops here if either component was not
  // copied.
  ASSERT_TRUE(label && probe);
  EXPECT_NE(label, original->GetComponent<LabelProbe>());
  EXPECT_EQ(label->depth, 4);
  EXPECT_EQ(label->label, "title") << "a derived class's own fields";
  EXPECT_EQ(label->steps, (std::vector<int>{1, 2}));
  EXPECT_EQ(label->depthAtAwake, 4) << "components wake with their fields already set";
  EXPECT_EQ(label->target.get(), grandchild);
  EXPECT_EQ(label->anchor, &grandchild->transform());
  EXPECT_EQ(probe->peer.get(), label);
  EXPECT_EQ(probe->target.get(), outside) << "a reference out of the tree stays";
  EXPECT_FALSE(probe->enabled());

  // The clone runs; the template does not.
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"root(Clone).Awake", "child.Awake", "root(Clone).Start",
                                             "root(Clone).Update"}))
      << "the disabled probe wakes but neither starts nor updates";
}

// A component something else still holds (a widget's atlas) outlives its
// template: it then has no object, where it used to point at freed memory
// that copying or reading it touched.
TEST_F(InstantiateTest, AComponentHeldPastItsTemplateBelongsToNoObject) {
  auto original = Template();
  std::shared_ptr<engine::Component> kept = original->components().front();
  original.reset();
  EXPECT_EQ(kept->gameObject(), nullptr);
}

TEST_F(InstantiateTest, CloneAndOriginalAreIndependent) {
  auto original = Template();
  GameObject* clone = GameObject::Instantiate(*original);
  // Changes go both ways: the clone's vector, string and child position are edited, then the
  // original's depth, and each side must keep its own values. A shared vector would show the 9 in
  // the original.
  clone->GetComponent<LabelProbe>()->steps.push_back(9);
  clone->GetComponent<LabelProbe>()->label = "changed";
  clone->transform().GetChild(0)->localPosition = {5, 5, 5};
  original->GetComponent<LabelProbe>()->depth = 100;
  EXPECT_EQ(original->GetComponent<LabelProbe>()->steps, (std::vector<int>{1, 2}));
  EXPECT_EQ(original->GetComponent<LabelProbe>()->label, "title");
  EXPECT_EQ(original->transform().GetChild(0)->localPosition, Vector3{});
  EXPECT_EQ(clone->GetComponent<LabelProbe>()->depth, 4);

  // Taken before Destroy because a Ref turns false once its object is gone, which the raw pointer
  // cannot tell.
  Ref<GameObject> cloneRef(clone);
  GameObject::Destroy(clone);
  Frame();
  EXPECT_FALSE(cloneRef);
  EXPECT_TRUE(original->IsAlive());
  // The depth was set to 100 after the first copy, which kept 4; this second copy reads the
  // changed template.
  GameObject* second = GameObject::Instantiate(*original);
  EXPECT_EQ(second->GetComponent<LabelProbe>()->depth, 100) << "later copies take the template as it is now";
}

TEST_F(InstantiateTest, CopyOfALiveObjectGoesUnderTheParent) {
  GameObject* live = GameObject::Create("live");
  GameObject* part = GameObject::Create("part");
  part->transform().SetParent(&live->transform());
  auto* probe = live->AddComponent<Probe>();
  probe->text = "live text";
  probe->target = Ref<GameObject>(part);
  GameObject* holder = GameObject::Create("holder");
  holder->transform().localPosition = {10, 0, 0};
  live->transform().localPosition = {1, 0, 0};
  // Drops whatever the live object's own probe recorded while it was set up, so that the
  // comparison below sees only the clone's calls.
  calls.clear();

  GameObject* clone = GameObject::Instantiate(*live, &holder->transform());
  EXPECT_EQ(clone->transform().parent(), &holder->transform());
  // With the holder at x = 10 the clone stands at x = 11 in the world, since its local x of 1 is
  // kept instead of its world position.
  EXPECT_EQ(clone->transform().localPosition, (Vector3{1, 0, 0})) << "the local transform is kept under the parent";
  auto* copy = clone->GetComponent<Probe>();
  EXPECT_EQ(copy->text, "live text");
  // The reference to the child is remapped for live originals too, while the original still points
  // at its own part.
  EXPECT_EQ(copy->target.get(), clone->transform().Find("part")->gameObject());
  EXPECT_EQ(probe->target.get(), part);
  EXPECT_EQ(calls, (std::vector<std::string>{"live(Clone).Awake"}));

  // An inactive original gives an inactive copy, whose components have not woken.
  live->SetActive(false);
  calls.clear();
  GameObject* sleeping = GameObject::Instantiate(*live);
  EXPECT_FALSE(sleeping->activeSelf());
  EXPECT_TRUE(calls.empty());
}

TEST_F(InstantiateTest, TemplateReadFromContentCopiesLikeOneBuiltInCode) {
  // The target is given by the child's name "c", which reading turns into a reference inside the
  // template; the copy must then point at its own child.
  auto original = ReadObjectTemplate(R"({"name": "t", "components": [{"type": "Test.Probe",
      "fields": {"depth": 2, "target": {"object": "c"}}}], "children": [{"name": "c"}]})",
                                     nullptr);
  GameObject* clone = GameObject::Instantiate(*original);
  EXPECT_EQ(clone->GetComponent<Probe>()->target.get(), clone->transform().GetChild(0)->gameObject());
  EXPECT_EQ(clone->GetComponent<Probe>()->depth, 2);
}

}  // namespace
