/*
 * Checks the game clock and the text made from it. The clock tests share a fixture whose clock
 * moves either with a frame or by a direct advance, and compare seconds, milliseconds and
 * elapsed-time checks with hand-worked values. The text test needs no engine and puts one table
 * through both formatters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "script/GameTimer.h"
#include "support/EngineFixture.h"

namespace GameTimer = Holmfast::Util::GameTimer;

namespace {

class GameTimerTest : public testing_support::EngineFixture {};

TEST_F(GameTimerTest, ReadsRealTimeWhateverTheTimeScale) {
  engine->SetTimeScale(0);
  Frame(1.25);
  EXPECT_EQ(GameTimer::time(), 1.25f);
  EXPECT_EQ(GameTimer::mtime(), 1250);
  clock->Advance(0.0015);  // between frames, too: it is a clock, not a frame time
  EXPECT_EQ(GameTimer::mtime(), 1251) << "fractions of a millisecond are cut";
}

TEST_F(GameTimerTest, WithinIsStrictlyLessThanTheAmount) {
  Frame(2);
  float start = GameTimer::time();
  Frame(0.5);
  EXPECT_TRUE(GameTimer::Within(start, 1));
  Frame(0.5);
  EXPECT_FALSE(GameTimer::Within(start, 1)) << "exactly one second has passed";
  EXPECT_FALSE(GameTimer::Within(start, 0));
}

TEST_F(GameTimerTest, MillisecondsWrapInsteadOfOverflowing) {
  // 2147483500 is only 147 below the largest int32, 2147483647, so the next 500 ms must cross the
  // limit.
  clock->Advance(2147483.5);  // 2^31 ms is 2147483.648 s
  EXPECT_EQ(GameTimer::mtime(), 2147483500);
  std::int32_t before = GameTimer::mtime();
  clock->Advance(0.5);
  // 2147484000 less 2^32 is -2147483296, the wrapped value.
  EXPECT_EQ(GameTimer::mtime(), static_cast<std::int32_t>(2147484000LL - (1LL << 32)));
  // Unsigned subtraction works modulo 2^32, so a difference taken across the wrap is still right.
  EXPECT_EQ(static_cast<std::uint32_t>(GameTimer::mtime()) - static_cast<std::uint32_t>(before), 500u);
}

TEST(GameTimerText, MinutesAndHours) {
  const struct {
    // Minutes run past 59 without an hours part: 3725 s is 62 * 60 + 5.
    std::int32_t seconds;
    const char* minutes;
    const char* hours;
  } cases[] = {
      {3725, "62:05", "01:02:05"}, {5, "00:05", "00:00:05"},       {0, "00:00", "00:00:00"},
      {59, "00:59", "00:00:59"},   {60, "01:00", "00:01:00"},      {6000, "100:00", "01:40:00"},
      {360000, "6000:00", "100:00:00"},
      {-5, "00:00", "00:00:00"},  // a countdown past its end reads zero
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GameTimer::GetTimeString(c.seconds), c.minutes) << c.seconds;
    EXPECT_EQ(GameTimer::GetTimeHourString(c.seconds), c.hours) << c.seconds;
  }
}

}  // namespace
