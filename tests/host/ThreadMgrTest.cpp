/*
 * Checks the dispatcher that runs queued actions on the main thread, and the limit on its
 * asynchronous workers. Actions from any thread wait in a queue until a frame steps the engine; a
 * delay above a small threshold makes them wait for scaled game time instead. Queues tied to an
 * object give out one action a frame. The tests step frames by hand, so what has run after each
 * step is exact.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include "engine/core/GameObject.h"
#include "host/ThreadMgr.h"
#include "support/EngineFixture.h"

using namespace Holmfast;
using testing_support::EngineFixture;

namespace {

class ThreadMgrTest : public EngineFixture {
 protected:
  // Created with the fixture on the test's main thread, so it exists before a test body queues
  // anything from another thread.
  ThreadMgr* mgr = ThreadMgr::instance();
  std::vector<std::string> ran;
};

TEST_F(ThreadMgrTest, CreatesOneSingletonObjectAndRunsInitOnce) {
  EXPECT_EQ(ThreadMgr::instance(), mgr);
  int named = 0;
  for (auto& o : engine->objects())
    if (o->name() == "Singleton of Holmfast.ThreadMgr") ++named;
  EXPECT_EQ(named, 1);
  EXPECT_EQ(mgr->gameObject()->sceneId(), 0) << "Init makes the object survive scene changes";
  // A scene change destroys ordinary objects, so getting the same pointer afterwards shows that
  // the dispatcher was kept.
  engine->LoadScene("next");
  EXPECT_EQ(ThreadMgr::instance(), mgr);
}

TEST_F(ThreadMgrTest, ImmediateActionsRunInTheNextStepInOrder) {
  ThreadMgr::QueueMainThread([&] { ran.push_back("a"); }, 0);
  // A delay of 0.01 still counts as immediate, so this action keeps its place between a and c.
  // What it queues itself joins the next step's batch, not the one being run.
  ThreadMgr::QueueMainThread([&] {
    ran.push_back("b");
    ThreadMgr::QueueMainThread([&] { ran.push_back("queued by b"); }, 0);
  }, 0.01f);
  // A negative delay is treated like zero.
  ThreadMgr::QueueMainThread([&] { ran.push_back("c"); }, -1);
  EXPECT_TRUE(ran.empty()) << "never within the queuing call";
  Frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
  Frame();
  EXPECT_EQ(ran.back(), "queued by b");
}

TEST_F(ThreadMgrTest, ActionsFromOtherThreadsRunOnTheMainThread) {
  const auto mainThread = std::this_thread::get_id();
  std::atomic<int> onMain{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      // Each action adds 1 only if it runs on the main thread, so 8 threads with 100 actions each
      // give exactly 800 when none is lost or run elsewhere.
      for (int i = 0; i < 100; ++i)
        ThreadMgr::QueueMainThread([&] { onMain += std::this_thread::get_id() == mainThread; }, 0);
    });
  // Joined before the frame, so that all the actions are in the queue when the single step takes
  // them.
  for (auto& t : threads) t.join();
  Frame();
  EXPECT_EQ(onMain, 800);
}

TEST_F(ThreadMgrTest, DelayedActionsWaitForScaledGameTime) {
  // Game time goes to 0.01, stands still through five frames at scale 0, then reaches 0.02, where
  // "later" is due, and 0.07, past the 0.05 of "latest".
  ThreadMgr::QueueMainThread([&] { ran.push_back("later"); }, 0.02f);
  ThreadMgr::QueueMainThread([&] { ran.push_back("latest"); }, 0.05f);
  Frame(0.01);
  EXPECT_TRUE(ran.empty());
  engine->SetTimeScale(0);
  Frames(5, 0.1);
  EXPECT_TRUE(ran.empty()) << "delayed actions wait while game time stands still";
  engine->SetTimeScale(1);
  Frame(0.01);
  EXPECT_EQ(ran, (std::vector<std::string>{"later"}));
  Frame(0.05);
  EXPECT_EQ(ran, (std::vector<std::string>{"later", "latest"}));
}

TEST_F(ThreadMgrTest, DelayedActionMayQueueAnotherDelayedAction) {
  ThreadMgr::QueueMainThread([&] {
    ran.push_back("first");
    // The delay counts from the moment of this call: queued at 0.03, it is due at 0.05 and runs in
    // the frame that reaches 0.06.
    ThreadMgr::QueueMainThread([&] { ran.push_back("second"); }, 0.02f);
  }, 0.02f);
  Frame(0.03);
  EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
  Frame(0.03);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

TEST_F(ThreadMgrTest, FailingActionIsLoggedAndTheRestOfTheBatchRuns) {
  ThreadMgr::QueueMainThread([&] { throw std::runtime_error("action failed"); }, 0);
  ThreadMgr::QueueMainThread([&] { ran.push_back("after"); }, 0);
  int delayedRuns = 0;
  ThreadMgr::QueueMainThread([&] {
    ++delayedRuns;
    throw std::runtime_error("delayed failed");
  }, 0.02f);
  // Five frames make 0.15 of game time, far beyond the 0.02 delay, so a failed action left in the
  // list would run again and raise the count.
  Frames(5, 0.03);
  EXPECT_EQ(ran, (std::vector<std::string>{"after"}));
  EXPECT_TRUE(Logged(engine::LogType::Exception, "action failed"));
  EXPECT_EQ(delayedRuns, 1) << "a failed delayed action has run once and is removed";
}

TEST_F(ThreadMgrTest, PerObjectQueuesRunOneActionPerObjectAndFrame) {
  auto* a = engine::GameObject::Create("a");
  auto* b = engine::GameObject::Create("b");
  for (int i = 1; i <= 3; ++i) {
    // i is captured by value because the action runs after the loop has ended.
    ThreadMgr::QueueActions(a, [&, i] { ran.push_back("a" + std::to_string(i)); });
    ThreadMgr::QueueActions(b, [&, i] { ran.push_back("b" + std::to_string(i)); });
  }
  // A null object has no queue; the action is dropped without an error.
  ThreadMgr::QueueActions(nullptr, [&] { ran.push_back("never"); });
  Frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"a1", "b1"}));
  // The first frame ran one action for each object, and two more frames run the remaining two of
  // each, which makes 6.
  Frames(2);
  EXPECT_EQ(ran.size(), 6u);
  Frame();  // both lists ran empty: their entries go now
  ThreadMgr::QueueActions(a, [&] { ran.push_back("a4"); });
  // Drops a4 before a frame could run it, so the count stays at 6.
  ThreadMgr::RemoveAllQueueActions(a);
  Frame();
  EXPECT_EQ(ran.size(), 6u);
}

TEST_F(ThreadMgrTest, RunAsyncRunsAtMostEightAtOnce) {
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  std::atomic<int> started{0};
  // Eight workers block on the condition variable and so hold all the slots until release is set.
  for (int i = 0; i < 8; ++i)
    ThreadMgr::RunAsync([&] {
      ++started;
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return release; });
    });
  std::atomic<bool> ninthQueued{false};
  // The ninth RunAsync blocks its caller. On the test's own thread it would never return, since
  // that thread is the one that sets release.
  std::thread caller([&] {
    ThreadMgr::RunAsync([] { throw std::runtime_error("swallowed"); });
    ninthQueued = true;
  });
  while (started < 8) std::this_thread::yield();
  EXPECT_EQ(ThreadMgr::numThreads(), 8);
  EXPECT_FALSE(ninthQueued) << "the ninth caller waits while eight run";
  {
    // Changed under the mutex, so that a worker between testing the flag and going to sleep cannot
    // miss the notification.
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  // Once the caller has returned, the ninth action is handed over. The wait for zero that follows
  // also keeps the locals captured by reference alive until the workers are done.
  caller.join();
  EXPECT_TRUE(ninthQueued);
  while (ThreadMgr::numThreads() > 0) std::this_thread::yield();
  EXPECT_TRUE(Messages(engine::LogType::Exception).empty()) << "worker errors are swallowed";
}

}  // namespace
