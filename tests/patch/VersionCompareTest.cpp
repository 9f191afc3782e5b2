/*
 * Checks that CompareVersion(old, new) is true exactly when the old version is lower, with
 * dot-separated parts compared as integers, and that it throws NumberFormatError for a part that
 * is no integer. Two parameter tables feed two tests, one for results and one for errors. The
 * PrintTo overloads make a pair readable in the test output.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "patch/UtilVersion.h"

using Holmfast::NumberFormatError;
using Holmfast::Util::CompareVersion;

namespace {

struct Comparison {
  const char* oldver;
  const char* newver;
  bool lower;
};

void PrintTo(const Comparison& c, std::ostream* os) { *os << c.oldver << " vs " << c.newver; }

class CompareVersionTest : public ::testing::TestWithParam<Comparison> {};

TEST_P(CompareVersionTest, ComparesPartsAsNumbers) {
  const Comparison& c = GetParam();
  EXPECT_EQ(CompareVersion(c.oldver, c.newver), c.lower) << c.oldver << " < " << c.newver;
}

INSTANTIATE_TEST_SUITE_P(Cases, CompareVersionTest,
                         ::testing::Values(
                             // a missing part counts as 0, in either direction
                             Comparison{"1.2", "1.2.0", false}, Comparison{"1.2.0", "1.2", false},
                             Comparison{"1.2", "1.2.1", true}, Comparison{"1.2.0.1", "1.2", false},
                             // never text order
                             Comparison{"1.9.0", "1.10.0", true}, Comparison{"1.10.0", "1.9.0", false},
                             Comparison{"2.0.0", "1.9.9", false}, Comparison{"1.9.9", "2.0.0", true},
                             Comparison{"01.2.3", "1.2.3", false},
                             // equal texts
                             Comparison{"1.2.3", "1.2.3", false}, Comparison{"7", "7", false}));

struct BadPair {
  const char* oldver;
  const char* newver;
};

// The quotes keep an empty version and the leading space of " 1.0" visible.
void PrintTo(const BadPair& c, std::ostream* os) { *os << '"' << c.oldver << "\" vs \"" << c.newver << '"'; }

class CompareVersionErrorTest : public ::testing::TestWithParam<BadPair> {};

TEST_P(CompareVersionErrorTest, PartThatIsNoIntegerThrows) {
  const BadPair& c = GetParam();
  EXPECT_THROW(CompareVersion(c.oldver, c.newver), NumberFormatError) << c.oldver << " vs " << c.newver;
}

// 2147483648 is one above the largest signed 32-bit integer. An empty part, as after the last dot
// of "1.2.", is an error, unlike a part that is missing.
INSTANTIATE_TEST_SUITE_P(Cases, CompareVersionErrorTest,
                         ::testing::Values(BadPair{"1..2", "1.0.2"}, BadPair{"1.0.2", "1..2"}, BadPair{"1.2.", "1.2"},
                                           BadPair{"", "1.0"}, BadPair{"1.a.0", "1.0.0"}, BadPair{" 1.0", "1.0"},
                                           BadPair{"1.0.0", "1.0.2147483648"},
                                           // the first part already decides, yet every part must parse
                                           BadPair{"1.0.x", "2.0.0"}));

}  // namespace
