/*
 * Steps the engine frame by frame and checks the order of component callbacks, object lookup,
 * transforms, scene changes and the clocks. A Recorder component appends the name of a callback it
 * receives to one shared list; the fixture points that list at its own record while a test runs. A
 * callback test usually clears the record after setup, steps frames and compares the entries in
 * order. The remaining tests read state back from objects or from the engine.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"

using namespace engine;
using testing_support::EngineFixture;

namespace {

// Where Recorders write. It is set only while an EngineTest exists, so no callback may run on a
// Recorder after the fixture is gone.
std::vector<std::string>* calls = nullptr;

// The tag is read when a callback runs, not when the component is added: Awake and OnEnable, which
// run inside AddComponent, are logged under "r" even if the tag is changed right after.
struct Recorder : Component {
  std::string tag = "r";
  void Awake() override { calls->push_back(tag + ".Awake"); }
  void OnEnable() override { calls->push_back(tag + ".OnEnable"); }
  void Start() override { calls->push_back(tag + ".Start"); }
  void FixedUpdate() override { calls->push_back(tag + ".FixedUpdate"); }
  void Update() override { calls->push_back(tag + ".Update"); }
  void LateUpdate() override { calls->push_back(tag + ".LateUpdate"); }
  void OnGUI() override { calls->push_back(tag + ".OnGUI"); }
  void OnDisable() override { calls->push_back(tag + ".OnDisable"); }
  void OnDestroy() override { calls->push_back(tag + ".OnDestroy"); }
  void OnApplicationFocus(bool f) override { calls->push_back(tag + (f ? ".Focus(true)" : ".Focus(false)")); }
  void OnApplicationQuit() override { calls->push_back(tag + ".Quit"); }
};

class EngineTest : public EngineFixture {
 protected:
  EngineTest() { calls = &record; }
  ~EngineTest() override {
    // The engine goes first, while record and calls are still valid, because tearing down its
    // objects may run callbacks that write to them. Left to the base class, it would outlive
    // record, which is a member of this class.
    engine.reset();
    calls = nullptr;
  }
  std::vector<std::string> record;
};

TEST_F(EngineTest, LifecycleRunsInFrameOrder) {
  engine->SetFixedDeltaTime(0.02f);
  auto* r = GameObject::Create("a")->AddComponent<Recorder>();
  // Both ran inside AddComponent; Start waits for the first frame.
  EXPECT_EQ(record, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  record.clear();
  Frame(0.03);  // one fixed step of 0.02 fits in 0.03
  EXPECT_EQ(record, (std::vector<std::string>{"r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate", "r.OnGUI"}));
  record.clear();
  // Only the component is destroyed here, not its object.
  GameObject::Destroy(r);
  EXPECT_TRUE(r->IsAlive()) << "destruction waits for the end of the frame";
  // Even with the 0.01 left over from the frame before, 0.011 is less than one step of 0.02, so no
  // FixedUpdate is expected. Start is not repeated either.
  Frame(0.001);
  EXPECT_EQ(record, (std::vector<std::string>{"r.Update", "r.LateUpdate", "r.OnGUI", "r.OnDisable", "r.OnDestroy"}));
}

TEST_F(EngineTest, InactiveObjectsAwakeWhenFirstActivated) {
  auto* parent = GameObject::Create("parent");
  auto* child = GameObject::Create("child");
  child->transform().SetParent(&parent->transform());
  parent->SetActive(false);
  // The child itself is active; its parent alone makes it inactive in the hierarchy, and that is
  // enough to hold back Awake.
  child->AddComponent<Recorder>();
  EXPECT_TRUE(record.empty());
  EXPECT_FALSE(child->activeInHierarchy());
  Frame();
  EXPECT_TRUE(record.empty());
  parent->SetActive(true);
  // No frame has run since SetActive, so both callbacks come from inside that call.
  EXPECT_EQ(record, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
}

TEST_F(EngineTest, DisabledComponentIsSkippedButAwake) {
  auto* r = GameObject::Create("a")->AddComponent<Recorder>();
  r->SetEnabled(false);
  // Drops the Awake and OnEnable of AddComponent and whatever disabling logged.
  record.clear();
  Frames(2);
  EXPECT_TRUE(record.empty());
  r->SetEnabled(true);
  Frame();
  // The first entry is OnEnable, so Awake is not run again. Start was held back through the two
  // disabled frames and comes only now.
  EXPECT_EQ(record.front(), "r.OnEnable");
  EXPECT_EQ(record[1], "r.Start");
}

TEST_F(EngineTest, FindsByNameAndPath) {
  auto* ui = GameObject::Create("ui");
  auto* panel = GameObject::Create("panel");
  auto* button = GameObject::Create("button");
  panel->transform().SetParent(&ui->transform());
  button->transform().SetParent(&panel->transform());
  // A name without a slash matches at any depth. A path is matched from a root object, with or
  // without a slash in front.
  EXPECT_EQ(GameObject::Find("button"), button);
  EXPECT_EQ(GameObject::Find("ui/panel/button"), button);
  EXPECT_EQ(GameObject::Find("/ui/panel"), panel);
  EXPECT_EQ(GameObject::Find("panel/button"), nullptr) << "a path starts at a root object";
  // Searching from a transform is relative to it, so the same path that fails globally succeeds
  // below ui.
  EXPECT_EQ(ui->transform().Find("panel/button"), &button->transform());
  // The button's own flag is untouched; it is hidden because its parent is inactive.
  panel->SetActive(false);
  EXPECT_EQ(GameObject::Find("button"), nullptr) << "inactive objects are not found";
}

TEST_F(EngineTest, WorldTransformFollowsParents) {
  auto* parent = GameObject::Create("p");
  auto* child = GameObject::Create("c");
  parent->transform().localPosition = {10, 0, 0};
  parent->transform().localScale = {2, 2, 2};
  parent->transform().localRotation = Quaternion::Euler(0, 0, 90);
  child->transform().SetParent(&parent->transform(), false);
  child->transform().localPosition = {1, 0, 0};
  // Scale, then rotation, then translation of the parent: (1, 0, 0) becomes (2, 0, 0), turned 90
  // degrees about z it is (0, 2, 0), and moved by 10 along x it is (10, 2, 0).
  Vector3 p = child->transform().position();
  EXPECT_NEAR(p.x, 10, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  // Re-parenting with worldPositionStays keeps the world position.
  child->transform().SetParent(nullptr, true);
  // Without a parent the local position is the world position, so y is now 2 where it was 0 under
  // the parent.
  EXPECT_NEAR(child->transform().localPosition.y, 2, 1e-4);
}

TEST_F(EngineTest, SceneChangeKeepsOnlySurvivors) {
  auto* keep = GameObject::Create("keep");
  auto* keepChild = GameObject::Create("keepChild");
  keepChild->transform().SetParent(&keep->transform());
  // Only the parent is marked; keepChild must survive through it.
  GameObject::DontDestroyOnLoad(keep);
  auto* drop = GameObject::Create("drop");
  auto* r = drop->AddComponent<Recorder>();
  Ref<Recorder> ref(r);
  Frame();
  record.clear();
  // The engine's scene id changes at once, while the old scene's objects stay until the next frame
  // ends. In between, objects of both scenes exist.
  engine->LoadScene("next");
  EXPECT_EQ(GameObject::Find("drop"), drop) << "the old scene lasts until the end of the frame";
  auto* fresh = GameObject::Create("fresh");
  Ref<GameObject> freshRef(fresh);
  EXPECT_EQ(fresh->sceneId(), engine->sceneId()) << "objects made after the call belong to the new scene";
  EXPECT_NE(fresh->sceneId(), drop->sceneId());
  Frame();
  EXPECT_EQ(GameObject::Find("keepChild"), keepChild);
  EXPECT_EQ(GameObject::Find("fresh"), fresh);
  EXPECT_EQ(GameObject::Find("drop"), nullptr);
  EXPECT_FALSE(ref) << "a Ref reads empty after destruction";
  // Stops the test here if there are too few entries, since record.end() - 3 below would be out of
  // range.
  ASSERT_GE(record.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(record.end() - 3, record.end()),
            (std::vector<std::string>{"r.OnGUI", "r.OnDisable", "r.OnDestroy"}))
      << "its last frame runs in full";
  // Being made after the first LoadScene spared fresh only that once; keep survives every change.
  engine->LoadScene("third");
  Frame();
  EXPECT_FALSE(freshRef);
  EXPECT_TRUE(keep->IsAlive());
}

TEST_F(EngineTest, ApplicationEventsReachEveryComponent) {
  GameObject::Create("a")->AddComponent<Recorder>()->tag = "a";
  record.clear();
  engine->SendApplicationFocus(false);
  engine->SendApplicationQuit();
  EXPECT_EQ(record, (std::vector<std::string>{"a.Focus(false)", "a.Quit"}));
}

TEST_F(EngineTest, FailingCallbackIsLoggedAndFrameGoesOn) {
  struct Thrower : Component {
    void Update() override { throw std::runtime_error("boom"); }
  };
  GameObject::Create("t")->AddComponent<Thrower>();
  GameObject::Create("r")->AddComponent<Recorder>();
  record.clear();
  Frame();
  EXPECT_TRUE(Logged(LogType::Exception, "boom"));
  // The exception ends only the callback that threw it: the other component still gets its Update
  // in the same frame.
  EXPECT_NE(std::find(record.begin(), record.end(), "r.Update"), record.end());
}

TEST_F(EngineTest, TimeScaleSlowsScaledTimeOnly) {
  Frame(0.1);
  EXPECT_FLOAT_EQ(engine->deltaTime(), 0.1f);
  engine->SetTimeScale(0.5f);
  Frame(0.1);
  EXPECT_FLOAT_EQ(engine->deltaTime(), 0.05f);
  EXPECT_FLOAT_EQ(engine->unscaledDeltaTime(), 0.1f);
  engine->SetTimeScale(0);
  Frame(0.1);
  EXPECT_FLOAT_EQ(engine->deltaTime(), 0);
  // Scaled time adds up to 0.1 + 0.05 + 0 = 0.15, while unscaled time counts all three frames in
  // full: 0.3.
  EXPECT_NEAR(engine->time(), 0.15, 1e-6);
  EXPECT_NEAR(engine->unscaledTime(), 0.3, 1e-6);
}

TEST_F(EngineTest, FixedStepsFollowScaledTime) {
  struct Counter : Component {
    int fixed = 0;
    void FixedUpdate() override { ++fixed; }
  };
  engine->SetFixedDeltaTime(0.02f);
  auto* c = GameObject::Create("c")->AddComponent<Counter>();
  Frame(0.1);
  // Five steps of 0.02 fit in 0.1. At time scale 0 the next frame adds no scaled time, so the
  // count stays at 5.
  EXPECT_EQ(c->fixed, 5);
  engine->SetTimeScale(0);
  Frame(0.1);
  EXPECT_EQ(c->fixed, 5) << "no fixed step while time stands still";
}

}  // namespace
