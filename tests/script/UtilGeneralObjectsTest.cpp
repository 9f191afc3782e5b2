/*
 * Checks the C++ helpers that scripts use to find, change, clear and query scene objects, their
 * components and their animation clips. The object tests share one small tree, built in the
 * fixture's constructor, with an inactive branch and two objects of the same name, so that search
 * order and the treatment of inactive objects show in the results. Destruction is observed through
 * a component that notes its object's name in a list reached by a file-level pointer; the fixture
 * sets that pointer and clears it after the engine is gone. Destroyed objects leave only with a
 * frame, so those tests step one before they look. The animation tests use a separate fixture with
 * one animator that has a controller and one that has none.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/reflect/ClassRegistry.h"
#include "script/UtilObjects.h"
#include "support/EngineFixture.h"

using engine::GameObject;
using engine::LogType;
using engine::Transform;
using engine::Vector3;
namespace Util = Holmfast::Util;

namespace {

// Points at the running fixture's list. It is null outside UtilGeneralObjectsTest, and Marker then
// records nothing.
std::vector<std::string>* destroyed = nullptr;

// Records the owner's name when destroyed, so the order of the names shows the order of
// destruction.
struct Marker : engine::Component {
  void OnDestroy() override {
    if (destroyed) destroyed->push_back(gameObject()->name());
  }
};
// A second component type, used to show that work on Marker leaves other types alone.
struct Other : engine::Component {};
// Not derived from engine::Component, so it can be registered as a class and still can't be added
// to an object.
struct NotAComponent {};

// root
//   a
//     item        (the first "item", depth first)
//     b
//       item
//   hidden        (inactive)
//     deep
//   c
class UtilGeneralObjectsTest : public testing_support::EngineFixture {
 protected:
  // The order of creation is the order of siblings: item1 comes before b, which makes it the first
  // "item" depth first, and c is root's last child.
  UtilGeneralObjectsTest() {
    root = Make("root", nullptr);
    a = Make("a", root);
    item1 = Make("item", a);
    b = Make("b", a);
    item2 = Make("item", b);
    hidden = Make("hidden", root);
    deep = Make("deep", hidden);
    c = Make("c", root);
    hidden->SetActive(false);
    destroyed = &destroyedNames;
  }
  ~UtilGeneralObjectsTest() override {
    // The engine goes first, while destroyedNames still exists, because Markers destroyed with it
    // may write there. Members are released only after this body, and the base class after them.
    engine.reset();
    destroyed = nullptr;
  }
  static GameObject* Make(const char* name, GameObject* parent) {
    GameObject* o = GameObject::Create(name);
    // Passing false keeps the local pose, and without a parent the object stays a root.
    if (parent) o->transform().SetParent(&parent->transform(), false);
    return o;
  }
  // Turns transforms into their objects, so results can be compared directly with the fixture's
  // pointers.
  static std::vector<GameObject*> Objects(const std::vector<Transform*>& ts) {
    std::vector<GameObject*> out;
    for (Transform* t : ts) out.push_back(t->gameObject());
    return out;
  }

  GameObject *root, *a, *item1, *b, *item2, *hidden, *deep, *c;
  std::vector<std::string> destroyedNames;
};

TEST_F(UtilGeneralObjectsTest, ChildAndPeerFollowRelativePaths) {
  // Child resolves the path below the object, Peer below the object's parent. From item1, "b/item"
  // is nothing as a child path, but from its parent a it leads to item2.
  const struct {
    GameObject* from;
    const char* path;
    GameObject* child;  // Child(from, path)
    GameObject* peer;   // Peer(from, path)
  } cases[] = {
      {root, "a/b", b, nullptr},              // a root object has no peers
      {a, "b/item", item2, nullptr},
      {item1, "b/item", nullptr, item2},
      {b, "item", item2, item1},              // below b's parent, the first "item"
      {root, "hidden/deep", deep, nullptr},   // inactive objects are found by path
      {a, "missing", nullptr, nullptr},
  };
  // Both helpers take an object or its transform, and the two forms must agree.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.from->name() + " " + k.path);
    EXPECT_EQ(Util::Child(k.from, k.path), k.child);
    EXPECT_EQ(Util::Child(&k.from->transform(), k.path), k.child);
    EXPECT_EQ(Util::Peer(k.from, k.path), k.peer);
    EXPECT_EQ(Util::Peer(&k.from->transform(), k.path), k.peer);
  }
  // The casts choose an overload, which a bare nullptr would leave ambiguous. A null start gives
  // null.
  EXPECT_EQ(Util::Child(static_cast<GameObject*>(nullptr), "a"), nullptr);
  EXPECT_EQ(Util::Peer(static_cast<Transform*>(nullptr), "a"), nullptr);
}

// The path starts at a root object, with or without a leading slash. An inactive part ends the
// search, so "root/hidden/deep" is not found here although Child finds "hidden/deep" from root.
TEST_F(UtilGeneralObjectsTest, FindRootObjectSeesActiveObjectsOnly) {
  EXPECT_EQ(Util::FindRootObject("root"), root);
  EXPECT_EQ(Util::FindRootObject("root/a/b"), b);
  EXPECT_EQ(Util::FindRootObject("/root/c"), c);
  EXPECT_EQ(Util::FindRootObject("root/hidden/deep"), nullptr);
  EXPECT_EQ(Util::FindRootObject("nobody"), nullptr);
}

TEST_F(UtilGeneralObjectsTest, GetActiveSceneName) {
  engine->LoadScene("Battle");
  EXPECT_EQ(Util::GetActiveSceneName(), "Battle");
}

TEST_F(UtilGeneralObjectsTest, ClearChildDestroysDirectChildrenLastFirstAtFrameEnd) {
  hidden->SetActive(true);  // components of inactive objects never awake, so never see OnDestroy
  // The root gets no Marker: it is not cleared itself, and its name must not turn up in the list.
  for (GameObject* o : {a, item1, b, item2, hidden, deep, c}) o->AddComponent<Marker>();
  Util::ClearChild(&root->transform());
  EXPECT_EQ(root->transform().childCount(), 3) << "destruction waits for the end of the frame";
  // The frame carries out the destruction. Children go before their parent, so of the two "item"
  // entries the first is b's and the second is a's own.
  Frame();
  EXPECT_EQ(root->transform().childCount(), 0);
  EXPECT_TRUE(root->IsAlive());
  // c first, then hidden (after its own child), then a (after its subtree).
  EXPECT_EQ(destroyedNames, (std::vector<std::string>{"c", "deep", "hidden", "item", "b", "item", "a"}));
  Util::ClearChild(nullptr);
}

// The start object is part of the result. With hidden inactive, it and deep are left out, and
// starting from hidden itself gives an empty list.
TEST_F(UtilGeneralObjectsTest, GetAllTransformIsTheActivePartDepthFirst) {
  EXPECT_EQ(Objects(Util::GetAllTransform(&root->transform())),
            (std::vector<GameObject*>{root, a, item1, b, item2, c}));
  EXPECT_TRUE(Util::GetAllTransform(&hidden->transform()).empty());
  EXPECT_TRUE(Util::GetAllTransform(nullptr).empty());
}

TEST_F(UtilGeneralObjectsTest, GetTransformByNamesTakesTheFirstActiveOfEachName) {
  // The result follows the order of the names asked for, not that of the tree: root, the start
  // object itself, comes last because it is named last.
  auto found = Util::GetTransformByNames(&root->transform(), {"item", "c", "deep", "missing", "root"});
  EXPECT_EQ(Objects(found), (std::vector<GameObject*>{item1, c, root}))
      << "the first 'item' only; 'deep' is inactive; 'missing' is left out";
  EXPECT_EQ(Objects(Util::GetTransformByNames(&b->transform(), {"item"})), std::vector<GameObject*>{item2});
  EXPECT_TRUE(Util::GetTransformByNames(nullptr, {"a"}).empty());
  EXPECT_TRUE(Util::GetTransformByNames(&root->transform(), {}).empty());
}

// World values pass through a turn and a scale in floats, so they are compared within a tolerance.
void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST_F(UtilGeneralObjectsTest, SetTransformByType) {
  // a sits at (10, 0, 0), scaled 2 and turned 90 degrees about y; b below it.
  a->transform().localPosition = {10, 0, 0};
  a->transform().localScale = {2, 2, 2};
  a->transform().localRotation = engine::Quaternion::Euler(0, 90, 0);
  Transform& t = b->transform();
  const Vector3 v{1, 2, 3};

  // Type 1 sets the position, and the last argument chooses local (true) or world (false).
  Util::SetTransform(&t, 1, v.x, v.y, v.z, true);
  ExpectNear(t.localPosition, v);

  // The same numbers as a world position need other local ones: (1, 2, 3) - (10, 0, 0) = (-9, 2,
  // 3), turned back to (-3, 2, -9) and halved to (-1.5, 1, -4.5).
  Util::SetTransform(&t, 1, v.x, v.y, v.z, false);
  ExpectNear(t.position(), v);
  EXPECT_FALSE(t.localPosition == v);

  // Type 2 takes Euler angles in degrees.
  engine::Quaternion q = engine::Quaternion::Euler(10, 20, 30);
  Util::SetTransform(&t, 2, 10, 20, 30, true);
  EXPECT_NEAR(t.localRotation.w, q.w, 1e-5f);
  EXPECT_NEAR(t.localRotation.x, q.x, 1e-5f);

  Util::SetTransform(&t, 2, 10, 20, 30, false);
  // The world rotation is compared by what it does to two axes, which fixes it fully. Comparing
  // components could fail on equal rotations, since q and -q turn alike.
  ExpectNear(t.rotation() * Vector3{1, 0, 0}, q * Vector3{1, 0, 0});
  ExpectNear(t.rotation() * Vector3{0, 1, 0}, q * Vector3{0, 1, 0});

  // These values, neither 1 nor 2, set the scale. It is put back to one first, so each type has to
  // write it anew.
  for (int type : {3, 0, 7}) {
    SCOPED_TRACE(type);
    t.localScale = Vector3::One();
    Util::SetTransform(&t, type, 4, 5, 6, false);  // scale is local even when world is asked for
    ExpectNear(t.localScale, {4, 5, 6});
  }

  // The object form takes the same arguments, and null targets are accepted by both.
  Util::SetGameObject(c, 1, 7, 8, 9, true);
  ExpectNear(c->transform().localPosition, {7, 8, 9});
  Util::SetGameObject(nullptr, 1, 7, 8, 9, true);
  Util::SetTransform(nullptr, 1, 7, 8, 9, true);
}

TEST_F(UtilGeneralObjectsTest, AddComponentByModuleAndClassName) {
  auto& registry = engine::ClassRegistry::Instance();
  // The second argument is the namespace, which the lookups below receive as the module.
  registry.Class<Marker>("Marker", "HolmfastTest");
  registry.Class<NotAComponent>("Plain", "HolmfastTest");

  const engine::ClassInfo* type = Util::GetType("HolmfastTest", "Marker");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->fullName, "HolmfastTest.Marker");
  EXPECT_EQ(Util::GetType("HolmfastTest", "Nothing"), nullptr);

  engine::Component* added = Util::AddComponent(c, "HolmfastTest", "Marker");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added, c->GetComponent<Marker>());
  EXPECT_EQ(added->gameObject(), c);
  EXPECT_TRUE(Messages(LogType::Error).empty());

  EXPECT_EQ(Util::AddComponent(c, "HolmfastTest", "Nothing"), nullptr);
  EXPECT_EQ(Util::AddComponent(c, "OtherModule", "Marker"), nullptr) << "the module is the namespace";
  EXPECT_EQ(Util::AddComponent(c, "HolmfastTest", "Plain"), nullptr);
  // One error for each failed call above: an unknown class, a wrong module and a class that is no
  // component. The null object is tried after the count, so this says nothing about its logging.
  EXPECT_EQ(Messages(LogType::Error).size(), 3u);
  EXPECT_EQ(Util::AddComponent(nullptr, "HolmfastTest", "Marker"), nullptr);
}

// The Refs turn false once their component is destroyed, which needs the frame. Two components
// remain, the Other and the fresh Marker.
TEST_F(UtilGeneralObjectsTest, AddReplacesEveryComponentOfItsType) {
  engine::Ref<Marker> first = c->AddComponent<Marker>();
  engine::Ref<Marker> second = c->AddComponent<Marker>();
  engine::Ref<Other> other = c->AddComponent<Other>();
  Marker* fresh = Util::Add<Marker>(&c->transform());
  ASSERT_NE(fresh, nullptr);
  Frame();
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  EXPECT_TRUE(other) << "other types stay";
  EXPECT_EQ(c->GetComponent<Marker>(), fresh);
  EXPECT_EQ(c->components().size(), 2u);
  EXPECT_EQ(Util::Add<Marker>(static_cast<GameObject*>(nullptr)), nullptr);
}

// CheckComponent adds the component only if the object lacks one, so a second call returns the
// same pointer. Get follows a child path and then looks for the component there; it can start from
// an object, a transform or any component.
TEST_F(UtilGeneralObjectsTest, CheckComponentAndGet) {
  Marker* onB = Util::CheckComponent<Marker>(&b->transform());
  ASSERT_NE(onB, nullptr);
  EXPECT_EQ(Util::CheckComponent<Marker>(&b->transform()), onB) << "an existing one is kept";
  EXPECT_EQ(b->components().size(), 1u);
  EXPECT_EQ(Util::CheckComponent<Marker>(static_cast<Transform*>(nullptr)), nullptr);

  EXPECT_EQ(Util::Get<Marker>(root, "a/b"), onB);
  EXPECT_EQ(Util::Get<Marker>(&a->transform(), "b"), onB);
  Other* fromComponent = a->AddComponent<Other>();
  EXPECT_EQ(Util::Get<Marker>(fromComponent, "b"), onB);
  EXPECT_EQ(Util::Get<Marker>(root, "a"), nullptr) << "the child has no such component";
  EXPECT_EQ(Util::Get<Marker>(root, "a/missing"), nullptr);
  EXPECT_EQ(Util::Get<Marker>(static_cast<GameObject*>(nullptr), "a"), nullptr);
}

// ---- animation queries ----

class UtilGeneralAnimationTest : public testing_support::EngineFixture {
 protected:
  UtilGeneralAnimationTest() {
    // One clip a state; two states play clips named "idle".
    auto controller = std::make_shared<engine::AnimatorController>("hero");
    const std::pair<const char*, float> clips[] = {{"idle", 1.5f}, {"attack_01", 0.8f}, {"attack_02", 1.2f}, {"idle", 9}};
    // State names come from the number of states so far, "state 0" to "state 3", so they stay
    // distinct although two clips share a name.
    for (const auto& [name, length] : clips)
      controller->AddState(std::string("state ") + std::to_string(controller->states().size()),
                           std::make_shared<engine::AnimationClip>(name, length));
    animator = GameObject::Create("hero")->AddComponent<engine::Animator>();
    animator->SetRuntimeAnimatorController(controller);
    bare = GameObject::Create("bare")->AddComponent<engine::Animator>();
  }
  engine::Animator* animator;
  engine::Animator* bare;  // no controller
};

// The time is the stored clip length, so exact float comparison works, and it is 0 when no clip
// matches. The sum counts names that contain the text: "attack" is in two, and the empty text in
// all four.
TEST_F(UtilGeneralAnimationTest, ClipQueries) {
  const struct {
    const char* name;
    float time;
    bool have;
    int sum;
  } cases[] = {
      {"idle", 1.5f, true, 2},  // the first clip of that name
      {"attack_01", 0.8f, true, 1},
      {"attack", 0, false, 2},  // names are matched exactly, contained for the count
      {"Idle", 0, false, 0},
      {"", 0, false, 4},
      {"run", 0, false, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(Util::GetAnimatorClipTime(animator, k.name), k.time);
    EXPECT_EQ(Util::CheckAnimatorHaveAnimation(animator, k.name), k.have);
    EXPECT_EQ(Util::GetAnimationNameSum(animator, k.name), k.sum);
  }
}

TEST_F(UtilGeneralAnimationTest, NoAnimatorOrControllerGivesZero) {
  // Null and an animator without a controller must behave alike. The empty name would match any
  // clip, so a sum of 0 shows that there were none to count.
  for (const engine::Animator* which : {static_cast<const engine::Animator*>(nullptr), static_cast<const engine::Animator*>(bare)}) {
    EXPECT_EQ(Util::GetAnimatorClipTime(which, "idle"), 0);
    EXPECT_FALSE(Util::CheckAnimatorHaveAnimation(which, "idle"));
    EXPECT_EQ(Util::GetAnimationNameSum(which, ""), 0);
  }
}

}  // namespace
