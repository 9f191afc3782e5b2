// The request manager's pacing, task ids, releases and clones, driven by a
// resource manager component frame by frame.
#include <gtest/gtest.h>

#include "engine/assets/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "res/ResFixture.h"
#include "res/ResLoaderMgr.h"
#include "res/ResourceManager.h"

namespace {

using Holmfast::ResLoaderMgr;
using res_test::ResFixture;

// Starts each test with an initialised manager that has no tasks, so the first task id is "0" and
// the counts start from zero.
class ResLoaderMgrTest : public ResFixture {
 protected:
  // Pack has to precede DesktopPlayer, which renames the packed folder into the streaming assets.
  void SetUp() override {
    Pack();
    DesktopPlayer();
    // The per-frame step runs in the resource manager's Update.
    engine::GameObject::Create("GameManager")->AddComponent<Holmfast::ResourceManager>();
    bool reported = false;
    // Initialisation takes frames, so the component that drives them must already exist. Only the
    // report is awaited here, not its result.
    mgr().initResMgr([&](bool) { reported = true; });
    ASSERT_TRUE(FramesUntil([&] { return reported; }));
  }

  ResLoaderMgr& mgr() { return ResLoaderMgr::Instance(); }

  // A load whose result lands in `results` (nullptr entries never happen: misses give empty objects).
  std::string Load(const std::string& path, const std::string& name, bool bIns = false) {
    // Returns the task id at once. The results are appended in the order the loads finish, which
    // need not be the order of the calls.
    return mgr().Load(path, name, bIns, nullptr, [this](engine::Object* o) { results.push_back(o); }, {});
  }

  std::vector<engine::Object*> results;
};

// No frame runs here, so every task stays queued and the back of the queue is the one just added.
TEST_F(ResLoaderMgrTest, TaskIdsCountUpAndPathsAreNormalised) {
  struct Case {
    std::string path, queued;
  };
  // Backslashes become slashes first, then each pair of slashes becomes one in a single pass. Two
  // backslashes before "plain" thus give "ui//plain" and then "ui/plain", while "a///b" loses one
  // slash and stays "a//b".
  const std::vector<Case> cases{
      {"ui\\main\\login", "ui/main/login"}, {"a//b//c", "a/b/c"}, {"a///b", "a//b"},
      {"ui\\\\plain", "ui/plain"},          {"effect/fire", "effect/fire"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(Load(cases[i].path, "x"), std::to_string(i));
    EXPECT_EQ(mgr().waitingTasks().back()._path, cases[i].queued) << cases[i].path;
    EXPECT_EQ(mgr().waitingTasks().back()._taskId, std::to_string(i));
  }
}

TEST_F(ResLoaderMgrTest, OneLoadStartsAndOneUnloadRunsPerFrame) {
  std::string a = Load("ui/plain", "tip");
  std::string b = Load("effect/fire", "spark");
  std::string c = Load("ui/plain", "tip");
  // Load only queues; the first start waits for the next frame.
  EXPECT_EQ(mgr().startedCount(), 0u);
  Frame();
  EXPECT_EQ(mgr().startedCount(), 1u);
  EXPECT_EQ(mgr().waitingTasks().size(), 2u);
  Frame();
  EXPECT_EQ(mgr().startedCount(), 2u);
  Frame();
  EXPECT_EQ(mgr().startedCount(), 3u);
  ASSERT_TRUE(FramesUntil([&] { return results.size() == 3; }));

  // `a` and `c` hold the same bundle. The first frame takes ui/plain from 2 to 1, the second drops
  // effect/fire altogether, and the third releases the last hold on ui/plain.
  mgr().UnLoad(a, nullptr);
  mgr().UnLoad(b, nullptr);
  mgr().UnLoad(c, nullptr);
  Frame();
  EXPECT_EQ(mgr().startedCount(), 2u);
  EXPECT_EQ(RefCount("ui/plain.bundle3d"), 1);
  Frame();
  EXPECT_EQ(mgr().startedCount(), 1u);
  EXPECT_FALSE(Known("effect/fire.bundle3d"));
  Frame();
  EXPECT_EQ(mgr().startedCount(), 0u);
  EXPECT_EQ(Loader().abCount(), 0);
}

TEST_F(ResLoaderMgrTest, ReleasingATaskThatHasNotStartedDequeuesIt) {
  Load("ui/plain", "tip");
  std::string second = Load("effect/fire", "spark");
  // The release is carried out in the coming frame. A start and an unload fit into the same frame,
  // so one is enough to empty the queue.
  mgr().UnLoad(second, nullptr);
  Frame();  // the first starts; the second is taken from the queue
  EXPECT_TRUE(mgr().waitingTasks().empty());
  ASSERT_TRUE(FramesUntil([&] { return results.size() == 1; }));
  // Gives a load that was started by mistake time to finish and show up in `results`.
  Frames(5);
  EXPECT_EQ(results.size(), 1u);
  EXPECT_FALSE(Known("effect/fire.bundle3d")) << "the loader never saw it";
}

TEST_F(ResLoaderMgrTest, ReleasingWhileLoadingRunsNoCallbackAndGivesTheReferenceBack) {
  std::string id = Load("ui/main", "login", true);
  // The frame starts the load, and the loader knows the bundle from then on, before its data has
  // arrived.
  Frame();
  EXPECT_TRUE(Known("ui/main.bundle3d"));
  mgr().UnLoad(id, nullptr);
  // Reaching zero means the texture bundle that the window depends on was given back as well.
  ASSERT_TRUE(FramesUntil([&] { return Loader().abCount() == 0; }));
  Frames(3);
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(mgr().cloneCount(), 0u);
  EXPECT_EQ(engine::GameObject::Find("login"), nullptr);
}

TEST_F(ResLoaderMgrTest, ClonesAreNamedKeptAndDestroyedWithTheirTask) {
  std::string withObject = Load("ui/main", "login", true);
  std::string withoutObject = Load("ui/main", "login", true);
  ASSERT_TRUE(FramesUntil([&] { return results.size() == 2; }));
  auto* first = dynamic_cast<engine::GameObject*>(results[0]);
  auto* second = dynamic_cast<engine::GameObject*>(results[1]);
  ASSERT_TRUE(first && second);
  // One asset, two tasks: each task gets a clone of its own, and each holds one reference to the
  // bundle, hence the count of 2 below.
  EXPECT_NE(first, second);
  EXPECT_FALSE(first->isTemplate());
  EXPECT_EQ(first->name(), "login");
  EXPECT_EQ(first->sceneId(), 0) << "kept across scene changes";
  ASSERT_NE(first->GetComponent<res_test::IconHolder>(), nullptr);
  EXPECT_NE(first->GetComponent<res_test::IconHolder>()->icon, nullptr);
  EXPECT_EQ(mgr().cloneCount(), 2u);
  EXPECT_EQ(RefCount("ui/main.bundle3d"), 2);

  // A Ref turns false once its object is destroyed, so it can still be asked after the release,
  // when the raw pointer may no longer be used.
  engine::Ref<engine::GameObject> firstRef(first), secondRef(second);
  mgr().UnLoad(withObject, first);
  mgr().UnLoad(withoutObject, nullptr);
  // One unload runs per frame, so two frames serve both releases and the third is spare.
  Frames(3);
  EXPECT_FALSE(firstRef) << "released with its object: the clone is destroyed";
  EXPECT_TRUE(secondRef) << "released without it: the clone stays";
  // The clone released without its object stays registered with the manager, although its task and
  // bundle reference are gone.
  EXPECT_EQ(mgr().cloneCount(), 1u);
  EXPECT_EQ(Loader().abCount(), 0);
}

TEST_F(ResLoaderMgrTest, TheAssetItselfIsHandedOutNamedAfterTheTask) {
  Load("ui/plain", "tip");
  Load("effect/fire", "spark");
  ASSERT_TRUE(FramesUntil([&] { return results.size() == 2; }));
  // The two bundles are read side by side: either may finish first.
  auto* tip = dynamic_cast<engine::GameObject*>(results[0]);
  engine::Object* spark = results[1];
  if (!tip) {
    tip = dynamic_cast<engine::GameObject*>(results[1]);
    spark = results[0];
  }
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->isTemplate()) << "no copy without bIns";
  EXPECT_EQ(tip->name(), "tip");
  EXPECT_NE(dynamic_cast<engine::TextAsset*>(spark), nullptr);
  EXPECT_EQ(mgr().cloneCount(), 0u);
}

// A miss still reaches the callback, with a fresh object bearing the requested name and no
// components, so the receiver need not handle null.
TEST_F(ResLoaderMgrTest, MissingAssetIsLoggedAndAnsweredWithAnEmptyObject) {
  Load("ui/plain", "nosuch");
  ASSERT_TRUE(FramesUntil([&] { return results.size() == 1; }));
  EXPECT_TRUE(Logged(engine::LogType::Error, "GetAsset error!!! path=ui/plain,name=nosuch"));
  auto* empty = dynamic_cast<engine::GameObject*>(results[0]);
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(empty->isTemplate());
  EXPECT_EQ(empty->name(), "nosuch");
  EXPECT_TRUE(empty->components().empty());
}

TEST_F(ResLoaderMgrTest, DependTextureFlagByTaskId) {
  std::string login = Load("ui/main", "login");
  std::string tip = Load("ui/plain", "tip");
  // The flag is known only for started tasks; queued tasks and unknown ids such as "99" answer
  // false.
  EXPECT_FALSE(mgr().GetIsDependTexture(login)) << "not started";
  ASSERT_TRUE(FramesUntil([&] { return results.size() == 2; }));
  EXPECT_TRUE(mgr().GetIsDependTexture(login));
  EXPECT_FALSE(mgr().GetIsDependTexture(tip));
  EXPECT_FALSE(mgr().GetIsDependTexture("99"));
}

TEST_F(ResLoaderMgrTest, ReinitialisingDropsQueueDestroysClonesAndReleasesTasks) {
  Load("ui/main", "login", true);
  ASSERT_TRUE(FramesUntil([&] { return results.size() == 1; }));
  engine::Ref<engine::GameObject> clone(dynamic_cast<engine::GameObject*>(results[0]));
  // No frame follows these two loads, so they are still queued when the manager is initialised
  // again.
  Load("ui/plain", "tip");
  Load("effect/fire", "spark");

  bool reported = false;
  // `reported` takes the result itself, so the wait below succeeds only if the second
  // initialisation does.
  mgr().initResMgr([&](bool ok) { reported = ok; });
  // From here to the bundle count the checks run before any frame: the clean-up has to happen
  // inside initResMgr, not later.
  EXPECT_FALSE(mgr().resInited());
  EXPECT_TRUE(mgr().waitingTasks().empty());
  EXPECT_EQ(mgr().startedCount(), 0u);
  EXPECT_EQ(mgr().cloneCount(), 0u);
  EXPECT_EQ(Loader().abCount(), 0);
  ASSERT_TRUE(FramesUntil([&] { return reported; }));
  // The clone left the manager's count at once; whether the object itself is gone is checked after
  // a frame.
  Frame();
  EXPECT_FALSE(clone);
  // Still only the first load's result: the two dropped tasks never call back.
  EXPECT_EQ(results.size(), 1u);
}

}  // namespace
