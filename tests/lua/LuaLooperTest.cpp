// The per-frame events and the coroutine waits, frame by frame on the manual clock.
#include <gtest/gtest.h>

#include "LuaFixture.h"
#include "engine/core/GameObject.h"
#include "lua/LuaLooper.h"

using engine::LogType;
using engine::Variant;

namespace luatest {
namespace {

// Frame and fixed step are binary fractions, so that time adds up exactly.
constexpr double kFrame = 0.0625;

// These tests step the engine frame by frame and compare the order in which Lua listeners and
// coroutines ran. The constructor gives the state a coroutine runner, starts it and defines note,
// which appends to a Lua list, and take, which returns that list as text and empties it. Loop
// attaches the LuaLooper that fires the beats; tests of coroutines alone can do without it,
// because the runner resumes their waits. Each Take therefore reports just what happened since the
// previous one.
class LuaLooperTest : public LuaFixture {
 protected:
  LuaLooperTest() {
    // Half of kFrame, so a frame at time scale 1 holds two fixed steps.
    engine->SetFixedDeltaTime(0.03125f);
    manager = engine::GameObject::Create("GameManager");
    state->SetCoroutineRunner(manager->AddComponent<engine::Component>());
    // The event tables exist only once the state has been started, so this comes before any chunk
    // that uses them.
    state->Start();
    // EXPECT, because gtest's ASSERT macros return from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(Run("events = {}\n"
                    "function note(x) events[#events + 1] = tostring(x) end\n"
                    "function take() local s = table.concat(events, ' '); events = {}; return s end"));
  }
  lua::LuaLooper* Loop() {
    auto* looper = manager->AddComponent<lua::LuaLooper>();
    looper->SetState(state.get());
    return looper;
  }
  std::string Take() { return Eval("take()").AsString(); }

  engine::GameObject* manager = nullptr;
};

TEST_F(LuaLooperTest, BeatsReachListenersEveryFrame) {
  Loop();
  // The extra argument of the last Add, counter, is handed to the listener as self ahead of the
  // step.
  ASSERT_TRUE(Run("UpdateBeat:Add(function(dt, real) note('update' .. dt .. '/' .. real) end)\n"
                  "LateUpdateBeat:Add(function() note('late') end)\n"
                  "local counter = { name = 'fixed' }\n"
                  "FixedUpdateBeat:Add(function(self, step) note(self.name .. step) end, counter)"));
  Frame(kFrame);
  EXPECT_EQ(Take(), "fixed0.03125 fixed0.03125 update0.0625/0.0625 late");
  // At half scale the frame lasts 0.03125 of game time, which is one fixed step, while the real
  // time passed to update stays 0.0625.
  engine->SetTimeScale(0.5f);
  Frame(kFrame);
  EXPECT_EQ(Take(), "fixed0.03125 update0.03125/0.0625 late");
  engine->SetTimeScale(0);
  Frame(kFrame);
  EXPECT_EQ(Take(), "update0/0.0625 late") << "no fixed steps while time stands still";
}

TEST_F(LuaLooperTest, ListenersComeAndGoAndAFailingOneDoesNotStopTheOthers) {
  Loop();
  ASSERT_TRUE(Run("function a() note('a'); UpdateBeat:Remove(b); UpdateBeat:Add(c) end\n"
                  "function b() note('b') end\n"
                  "function c() note('c') end\n"
                  "function bad() error('listener failed') end\n"
                  "UpdateBeat:Add(bad); UpdateBeat:Add(a); UpdateBeat:Add(b)"));
  // Order of the calls: bad fails and is logged, then a runs, removes b before its turn and adds
  // c, which has to wait a frame.
  Frame(kFrame);
  EXPECT_EQ(Take(), "a") << "removed at once; added ones join from the next frame";
  EXPECT_TRUE(LoggedContaining(LogType::Error, "test:4: listener failed"));
  ASSERT_TRUE(Run("UpdateBeat:Remove(a); UpdateBeat:Remove(bad)"));
  Frame(kFrame);
  EXPECT_EQ(Take(), "c");
  // Only c is left: a ran once and so added it once, and b was not put back.
  EXPECT_EQ(Eval("UpdateBeat:Count()"), Variant(1.0));
}

TEST_F(LuaLooperTest, GivesUpWhenAnEventTableIsMissing) {
  for (const char* name : {"UpdateBeat", "LateUpdateBeat", "FixedUpdateBeat"}) {
    SCOPED_TRACE(name);
    log.clear();
    // The table is saved here and restored at the end of the loop, so each round misses exactly
    // one table.
    ASSERT_TRUE(Run(std::string("saved = ") + name + "; " + name + " = nil"));
    // The looper destroys itself, so the test holds it in a Ref, which then reads as false; a raw
    // pointer would dangle.
    engine::Ref<lua::LuaLooper> looper(Loop());
    EXPECT_EQ(Messages(LogType::Error), std::vector<std::string>{std::string("Lua table ") + name + " not exists"});
    Frame(kFrame);
    EXPECT_FALSE(looper) << "the looper removes itself";
    ASSERT_TRUE(Run(std::string(name) + " = saved"));
  }
}

TEST_F(LuaLooperTest, AStateWithoutTheBaseScriptHasNoEventTables) {
  // Start is not called on this state, so the event tables were not created.
  lua::State bare;
  auto* looper = manager->AddComponent<lua::LuaLooper>();
  looper->SetState(&bare);
  EXPECT_TRUE(Logged(LogType::Error, "Lua table UpdateBeat not exists"));
}

TEST_F(LuaLooperTest, ReleasedHooksDoNothing) {
  auto* looper = Loop();
  ASSERT_TRUE(Run("UpdateBeat:Add(function() note('tick') end)"));
  Frame(kFrame);
  EXPECT_EQ(Take(), "tick");
  // This detaches the looper from the state but leaves the listener in UpdateBeat, which is why
  // setting the state again brings back 'tick' without another Add.
  looper->SetState(nullptr);
  Frame(kFrame);
  EXPECT_EQ(Take(), "");
  looper->SetState(state.get());
  Frame(kFrame);
  EXPECT_EQ(Take(), "tick");
  state.reset();  // closed under a looper that still points at it
  Frame(kFrame);
  // Take needs a live state, so the check is on the looper, which notices that the state is gone
  // and reports null.
  EXPECT_EQ(looper->state(), nullptr);
}

class LuaCoroutineTest : public LuaLooperTest {};

TEST_F(LuaCoroutineTest, WaitCountsScaledGameTime) {
  Loop();
  // start runs the body at once up to its first wait, so 'begin' is there before any frame.
  ASSERT_TRUE(Run("coroutine.start(function() note('begin'); coroutine.wait(1); note('waited') end)"));
  EXPECT_EQ(Take(), "begin");
  engine->SetTimeScale(0.5f);
  // 31/32 is 0.96875, just short of the one second asked for.
  Frames(31, kFrame);  // 31 frames of 1/32 scaled second
  EXPECT_EQ(Take(), "");
  engine->SetTimeScale(0);
  Frames(10, kFrame);
  EXPECT_EQ(Take(), "") << "time scale 0 holds the wait";
  engine->SetTimeScale(0.5f);
  // The 32nd step brings the sum to exactly 1, which works without a tolerance because the steps
  // are binary fractions.
  Frame(kFrame);
  EXPECT_EQ(Take(), "waited");
}

TEST_F(LuaCoroutineTest, WaitsResumeAtTheirPointOfTheFrame) {
  Loop();
  ASSERT_TRUE(Run("UpdateBeat:Add(function() note('update') end)\n"
                  "LateUpdateBeat:Add(function() note('late') end)\n"
                  "FixedUpdateBeat:Add(function() note('fixed') end)\n"
                  "coroutine.start(function() coroutine.waitforfixedupdate(); note('after-fixed') end)\n"
                  "coroutine.start(function() coroutine.waitforendofframe(); note('after-frame') end)\n"
                  "coroutine.start(function() coroutine.step(); note('next-frame') end)\n"
                  "coroutine.start(function() coroutine.step(2); note('second-frame') end)"));
  // The fixed wait resumes after the first of the two fixed steps, step() after the update
  // listeners, and the end-of-frame wait after the late ones. step(2) lets this frame pass and
  // resumes in the next.
  Frame(kFrame);
  EXPECT_EQ(Take(), "fixed after-fixed fixed update next-frame late after-frame");
  Frame(kFrame);
  EXPECT_EQ(Take(), "fixed fixed update second-frame late");
}

TEST_F(LuaCoroutineTest, StoppedCoroutinesAreNotResumed) {
  // The coroutine is already waiting in step() when it is stopped, so the pending wait must be
  // dropped too.
  ASSERT_TRUE(Run("co = coroutine.start(function() coroutine.step(); note('resumed') end)\n"
                  "coroutine.stop(co)"));
  Frames(3, kFrame);
  EXPECT_EQ(Take(), "");
}

TEST_F(LuaCoroutineTest, ErrorsInCoroutinesAreLoggedWithTheirTraceback) {
  // The second coroutine fails inside start, yet the chunk succeeds: the error is logged and does
  // not spread to the starter.
  ASSERT_TRUE(Run("coroutine.start(function() coroutine.step(); error('after the wait') end)\n"
                  "coroutine.start(function() error('at once') end)"));
  EXPECT_TRUE(LoggedContaining(LogType::Error, "test:2: at once"));
  Frame(kFrame);
  auto errors = Messages(LogType::Error);
  ASSERT_EQ(errors.size(), 2u);
  // The first coroutine was started first but fails a frame later, so its error is the second
  // entry.
  EXPECT_EQ(errors[1].substr(0, errors[1].find('\n')), "test:1: after the wait");
  EXPECT_NE(errors[1].find("stack traceback:"), std::string::npos);
}

TEST_F(LuaCoroutineTest, WaitsNeedACoroutineAndARunner) {
  // The main chunk is not a coroutine and cannot be suspended.
  EXPECT_FALSE(Run("coroutine.wait(1)"));
  EXPECT_TRUE(LoggedContaining(LogType::Error, "test:1: coroutine.wait must be called inside a coroutine"));

  ASSERT_TRUE(Run("co = coroutine.start(function() coroutine.step(); note('resumed') end)"));
  // Destroying the manager takes the runner component with it, while the coroutine still waits on
  // it.
  engine->DestroyImmediate(manager);
  Frames(2, kFrame);
  EXPECT_EQ(Take(), "") << "waits end with their runner";

  log.clear();
  state->SetCoroutineRunner(nullptr);
  // The chunk itself succeeds; the missing runner shows up only as a logged error.
  ASSERT_TRUE(Run("coroutine.start(function() coroutine.step() end)"));
  EXPECT_TRUE(LoggedContaining(LogType::Error, "no component runs the coroutine waits of this state"));
}

}  // namespace
}  // namespace luatest
