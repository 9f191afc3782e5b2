// The scripts' sampling profiler: a state's busy function shows in the
// folded stacks, root first; the counts of a state that went add to those
// of the next; off, nothing is sampled.
#include <gtest/gtest.h>

#include <chrono>

#include "LuaFixture.h"
#include "lua/SamplingProfiler.h"

namespace {

// Busy for `ms` milliseconds of the process's CPU time in spin(), called by
// outer(); interpreted, so that the compiler does not fold spin into outer.
constexpr const char* kBusy = R"(
jit.off()
function spin(ms)
  local stop = os.clock() + ms / 1000
  local x = 0
  while os.clock() < stop do x = x + math.sin(x) end
  return x
end
function outer(ms)
  local x = spin(ms)
  return x
end
)";

class SamplingProfilerTest : public luatest::LuaFixture {
 protected:
  // Runs outer() until the profiler has counted at least one sample in spin.
  long long SampledInSpin(lua::SamplingProfiler& profiler) {
    long long inSpin = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (inSpin == 0 && std::chrono::steady_clock::now() < deadline) {
      std::string error;
      EXPECT_TRUE(profiler.Attach(*state, &error)) << error;
      EXPECT_TRUE(Run("outer(20)"));
      profiler.Detach(*state);
      inSpin = 0;
      for (const auto& [stack, count] : profiler.counts())
        if (stack.ends_with("test:spin")) inSpin += count;
    }
    return inSpin;
  }
};

TEST_F(SamplingProfilerTest, ABusyFunctionShowsUnderItsCallers) {
  ASSERT_TRUE(Run(kBusy));
  lua::SamplingProfiler profiler;
  profiler.Enable(1);
  ASSERT_GT(SampledInSpin(profiler), 0) << profiler.Folded();
  bool rootFirst = false;
  for (const auto& [stack, count] : profiler.counts()) {
    EXPECT_EQ(stack.find("@0x"), std::string::npos) << "a C function's address is no frame: " << stack;
    EXPECT_FALSE(stack.ends_with(";")) << stack;
    if (stack.ends_with("test:outer;test:spin")) rootFirst = true;
  }
  EXPECT_TRUE(rootFirst) << profiler.Folded();
  EXPECT_NE(profiler.Folded().find("test:spin "), std::string::npos) << "one \"frames count\" line a stack";
}

TEST_F(SamplingProfilerTest, TheCountsOfAStateThatWentAddToTheNext) {
  ASSERT_TRUE(Run(kBusy));
  lua::SamplingProfiler profiler;
  profiler.Enable(1);
  const long long first = SampledInSpin(profiler);
  ASSERT_GT(first, 0);
  state = std::make_unique<lua::State>();  // the scripts restarted
  ASSERT_TRUE(Run(kBusy));
  long long total = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (total <= first && std::chrono::steady_clock::now() < deadline) total = SampledInSpin(profiler);
  EXPECT_GT(total, first);
}

TEST_F(SamplingProfilerTest, NotEnabledItSamplesNothing) {
  ASSERT_TRUE(Run(kBusy));
  lua::SamplingProfiler profiler;
  std::string error;
  ASSERT_TRUE(profiler.Attach(*state, &error));
  ASSERT_TRUE(Run("outer(30)"));
  profiler.Detach(*state);
  EXPECT_TRUE(profiler.counts().empty());
  EXPECT_EQ(profiler.Folded(), "");
}

}  // namespace
