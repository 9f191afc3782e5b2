/*
 * Pins down the general helpers for scripts: number conversion, id text, random numbers, the clock
 * and the JSON check. The conversions take a loosely typed value and answer 0 with one logged
 * error when it does not fit, so the tests check value and log together. Random results are
 * checked by their bounds over many draws, and clock results against readings taken around the
 * call.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>

#include "script/UtilGeneral.h"
#include "support/EngineFixture.h"

using engine::LogType;
using engine::Variant;
namespace Util = Holmfast::Util;

namespace {

class UtilGeneralConversionTest : public testing_support::EngineFixture {};

TEST_F(UtilGeneralConversionTest, IntRoundsHalvesToEvenAndParsesDecimalText) {
  // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Text may have spaces around
  // it and a sign, and an absent value gives 0 without an error.
  const struct {
    Variant in;
    std::int32_t out;
  } cases[] = {
      {2.5, 2},          {3.5, 4},           {-2.5, -2},          {-3.5, -4},      {2.4999, 2},
      {2.6, 3},          {Variant::Integer(7), 7}, {"42", 42},      {" -17\t", -17}, {"+5", 5},
      {true, 1},         {false, 0},         {Variant(), 0},      {2147483647.4, 2147483647},
      {-2147483648.5, std::numeric_limits<std::int32_t>::min()},  // rounds to the even -2^31
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in.isString() ? c.in.AsString() : std::to_string(c.in.AsNumber()));
    EXPECT_EQ(Util::Int(c.in), c.out);
  }
  EXPECT_TRUE(Messages(LogType::Error).empty());
}

TEST_F(UtilGeneralConversionTest, IntOfWhatDoesNotFitIsZeroWithAnError) {
  // Text must be a whole decimal number, so "12.5" is refused although the number 12.5 would be
  // rounded. 2147483647.5 is refused because its even neighbour is 2147483648, one above the
  // range.
  const Variant cases[] = {"12.5",
                           "abc",
                           "",
                           "+-1",
                           "12abc",
                           "2147483648",
                           2147483647.5,  // rounds up beyond the range
                           Variant::Integer(2147483648LL),
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           Variant::Bytes({1, 2})};
  for (const auto& in : cases) {
    log.clear();
    EXPECT_EQ(Util::Int(in), 0) << in.TypeName();
    EXPECT_EQ(Messages(LogType::Error).size(), 1u) << in.TypeName();
  }
  log.clear();
  Util::Int("abc");
  EXPECT_TRUE(Logged(LogType::Error, "Util.Int: \"abc\" is not a 32-bit integer"));
}

TEST_F(UtilGeneralConversionTest, LongCoversTheWhole64BitRange) {
  EXPECT_EQ(Util::Long("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(Util::Long("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(Util::Long(Variant::Integer(1LL << 40)), 1LL << 40);
  // The half lies between 4294967296 and 4294967297, and the even one is taken. In the same way
  // -0.5 goes to 0.
  EXPECT_EQ(Util::Long(4294967296.5), 4294967296LL);
  EXPECT_EQ(Util::Long(-0.5), 0);
  EXPECT_TRUE(Messages(LogType::Error).empty());

  EXPECT_EQ(Util::Long("9223372036854775808"), 0);
  // 9.3e18 lies above 2^63, which is about 9.22e18.
  EXPECT_EQ(Util::Long(9.3e18), 0);
  EXPECT_EQ(Messages(LogType::Error).size(), 2u);
}

TEST_F(UtilGeneralConversionTest, FloatRoundsToTwoDecimalsHalvesToEven) {
  // The value is narrowed to float before it is rounded, and this decides the near halves: 0.125
  // is exact in binary and is a true half, but 2.675 lies slightly below one and goes down.
  const struct {
    Variant in;
    float out;
  } cases[] = {
      {3.14159, 3.14f},
      {0.125, 0.12f},   // an exact half: to the even 12
      {0.375, 0.38f},   // an exact half: to the even 38
      {2.675, 2.67f},   // as a float 2.67499995...: not a half
      {-1.005, -1.0f},  // -1.00499999...
      {"1.5e2", 150.0f},
      {" 7.25 ", 7.25f},
      {"+0.999", 1.0f},
      {Variant::Integer(3), 3.0f},
      {true, 1.0f},
      {Variant(), 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in.isString() ? c.in.AsString() : std::to_string(c.in.AsNumber()));
    EXPECT_EQ(Util::Float(c.in), c.out);
  }
  EXPECT_EQ(Util::Float(1e300), std::numeric_limits<float>::infinity()) << "beyond the float range";
  EXPECT_TRUE(Messages(LogType::Error).empty());

  EXPECT_EQ(Util::Float("x1"), 0.0f);
  // Text beyond the double range is an error, whereas the number 1e300 above quietly becomes
  // infinity.
  EXPECT_EQ(Util::Float("1e400"), 0.0f);
  EXPECT_EQ(Util::Float(Variant::Bytes({1})), 0.0f);
  EXPECT_EQ(Messages(LogType::Error).size(), 3u);
}

TEST(UtilGeneralText, Uid) {
  // The id is what follows the last underscore, or the whole text when there is none. "a_b_123"
  // gives "123", and a closing underscore gives empty text.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"a_b_123", "123"}, {"123", "123"}, {"abc_", ""}, {"_x", "x"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(Util::Uid(c.in), c.out) << c.in;
}

TEST(UtilGeneralRandom, IntegersStayBelowMax) {
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int r = Util::Random(3, 6);
    ASSERT_GE(r, 3);
    ASSERT_LT(r, 6);
    seen.insert(r);
  }
  // The upper bound is exclusive for integers. With 2000 draws from three values, missing one of
  // them by chance is practically impossible.
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5}));
  // An empty range gives its minimum instead of undefined behaviour.
  EXPECT_EQ(Util::Random(5, 5), 5);
  EXPECT_EQ(Util::Random(7, 3), 7);
}

TEST(UtilGeneralRandom, FloatsStayWithinBothBounds) {
  for (int i = 0; i < 2000; ++i) {
    float r = Util::Random(1.0f, 2.0f);
    ASSERT_GE(r, 1.0f);
    ASSERT_LE(r, 2.0f);
    // Swapped bounds still give a value between them, unlike the integer form, which returns its
    // first argument.
    float swapped = Util::Random(2.0f, 1.0f);
    ASSERT_GE(swapped, 1.0f);
    ASSERT_LE(swapped, 2.0f);
  }
  EXPECT_EQ(Util::Random(1.5f, 1.5f), 1.5f);
}

TEST(UtilGeneralTime, GetTimeDIsMillisecondsSinceTheEpoch) {
  auto ms = [] {
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
  };
  double before = ms();
  double t = Util::GetTimeD();
  double after = ms();
  // The lower bound is floored because the helper may return whole milliseconds, which can lie
  // just under the finer reading taken before.
  EXPECT_GE(t, std::floor(before));
  EXPECT_LE(t, after + 1);
}

TEST(UtilGeneralTime, GetTimeHasAtMost15SignificantDigits) {
  std::string text = Util::GetTime();
  ASSERT_FALSE(text.empty());
  int digits = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      ++digits;
    else
      ASSERT_EQ(c, '.') << text;
  }
  EXPECT_LE(digits, 15) << text;
  // The clock is read a second time here, so the two values differ slightly; the tolerance is one
  // minute in milliseconds.
  EXPECT_NEAR(std::stod(text), Util::GetTimeD(), 60'000) << text;
}

class UtilGeneralJsonTest : public testing_support::EngineFixture {};

TEST_F(UtilGeneralJsonTest, CheckIsJsonAcceptsObjectsOnly) {
  // A valid JSON array or number is refused as well, because only an object is accepted at the top
  // level.
  const struct {
    std::optional<std::string> in;
    bool ok;
  } cases[] = {
      {R"({"a":1,"b":[true,null]})", true},
      {"{}", true},
      {" \n{ } ", true},
      {"[1,2]", false},
      {"5", false},
      {"{a:1}", false},
      {R"({"a":1}x)", false},
      {"", false},
  };
  for (const auto& c : cases) {
    log.clear();
    EXPECT_EQ(Util::CheckIsJson(c.in), c.ok) << *c.in;
    if (c.ok) {
      EXPECT_TRUE(Messages(LogType::Error).empty()) << *c.in;
    } else {
      EXPECT_TRUE(Logged(LogType::Error, "字符串不是有效的json格式:\n" + *c.in)) << *c.in;
    }
  }
  log.clear();
  // Kept out of the table, because the loop dereferences the optional for its messages.
  EXPECT_FALSE(Util::CheckIsJson(std::nullopt));
  EXPECT_TRUE(log.empty()) << "absent text is no error";
}

}  // namespace
