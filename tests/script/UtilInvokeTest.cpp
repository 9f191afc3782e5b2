/*
 * Drives script timers through Util::InvokeFunc and reads back what the Lua callback noted about
 * each call. SetUp starts a host on kTimers and empties `calls`; a test then registers timers from
 * C++, advances the clock by hand with Frame or Frames, and compares the whole string, which fixes
 * both which callbacks ran and in what order. Util::Invokes() shows which ids are still registered
 * afterwards.
 */
#include <gtest/gtest.h>

#include "script/ScriptHostFixture.h"
#include "script/UtilInvoke.h"
#include "engine/core/Component.h"

using namespace Holmfast;
using testing_support::ScriptHostFixture;

namespace {

// Every callback is recorded as "id:last" in the global `calls`; a few ids do more.
const char* kTimers = R"(
game = {}
schedule = {}
calls = ""
function game.Main(k) started = k .. ":0:0" end
function schedule.InvokeCallBack(id, last)
  calls = calls .. id .. ":" .. tostring(last) .. " "
  if id == 1 then Holmfast.Util.CancelInvokeFunc(2) end
  if id == 3 and last then Holmfast.Util.InvokeFunc(3, 0, true, 5) end
  if id == 4 then error("timer 4 failed") end
  if id == 9 then Holmfast.Util.CancelAllInvokeFunc() end
end
)";

class UtilInvokeTest : public ScriptHostFixture {
 protected:
  void SetUp() override {
    Package({{"game.lua", kTimers}});
    Start();
    ASSERT_TRUE(StartedWith("game:0:0"));
    ASSERT_TRUE(lua()->DoString("calls = ''", "reset"));
  }
  std::string Calls() { return Eval("calls"); }
};

TEST_F(UtilInvokeTest, RepeatsInRealTimeWithTheLastFlag) {
  Util::InvokeFunc(5, 100, false, 3);
  // With false as the third argument the timer ignores the time scale: two 0.05 s frames make up
  // its 100 ms even at scale 0.
  engine->SetTimeScale(0);
  Frame(0.05);
  EXPECT_EQ(Calls(), "");
  Frame(0.05);
  EXPECT_EQ(Calls(), "5:false ");
  Frames(2, 0.1);
  EXPECT_EQ(Calls(), "5:false 5:false 5:true ");
  EXPECT_FALSE(Util::Invokes().contains(5));
}

TEST_F(UtilInvokeTest, OneCallForZeroOrNegativeCountsAndNoCatchingUp) {
  Util::InvokeFunc(6, 0, true, 0);
  // Counts of 0 and -2 both mean a single call, so that first call is already the last and passes
  // true; timer 8 has calls left and passes false.
  Util::InvokeFunc(7, 100, true, -2);
  Util::InvokeFunc(8, 100, true, 5);
  Frame(0.25);  // one long frame: a 100 ms timer still fires once
  EXPECT_EQ(Calls(), "6:true 7:true 8:false ");
  // Had the 150 ms beyond the first interval been kept, timer 8 would fire again here.
  Frame(0.05);
  EXPECT_EQ(Calls(), "6:true 7:true 8:false ") << "the overshoot was dropped";
}

TEST_F(UtilInvokeTest, ScaledTimersStopWithTheTimeScale) {
  Util::InvokeFunc(10, 100, true, 1);
  engine->SetTimeScale(0);
  Frames(5, 0.1);
  EXPECT_EQ(Calls(), "");
  engine->SetTimeScale(1);
  Frame(0.1);
  EXPECT_EQ(Calls(), "10:true ");
}

TEST_F(UtilInvokeTest, CallbacksMayCancelOrReRegister) {
  Util::InvokeFunc(1, 0, true, 1);
  Util::InvokeFunc(2, 0, true, 1);
  Util::InvokeFunc(3, 0, true, 1);
  Frame();
  EXPECT_EQ(Calls(), "1:true 3:true ") << "timer 2 was cancelled by timer 1";
  EXPECT_FALSE(Util::Invokes().contains(3)) << "re-registered on its last call, removed in the same step";
}

TEST_F(UtilInvokeTest, AFailingCallbackDoesNotStopTheOthersNorRepeatItsLastCall) {
  Util::InvokeFunc(4, 0, true, 1);
  Util::InvokeFunc(5, 0, true, 1);
  Frame();
  // The second frame would record 4 again if the error had kept its timer registered.
  Frame();
  EXPECT_EQ(Calls(), "4:true 5:true ");
  EXPECT_TRUE(LoggedContaining(engine::LogType::Error, "timer 4 failed"));
  EXPECT_TRUE(Util::Invokes().empty());
}

TEST_F(UtilInvokeTest, CancelAllInsideACallbackEndsTheStep) {
  Util::InvokeFunc(9, 0, true, 1);
  Util::InvokeFunc(11, 0, true, 3);
  Util::InvokeFunc(12, 0, true, 3);
  Frame();
  EXPECT_EQ(Calls(), "9:true ");
  EXPECT_TRUE(Util::Invokes().empty());
}

}  // namespace
