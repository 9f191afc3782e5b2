// Which editor file a chunk is, when a breakpoint's hit count stops, and the
// breakpoints a chunk finds as the editor replaces them.
#include <gtest/gtest.h>

#include <string>

#include "debugger/Breakpoints.h"

namespace {
using debugger::Breakpoints;
using debugger::HitCondition;
using debugger::LineBreakpoint;
using debugger::SourceMap;

// PathOf() puts the root before the name of an "@" chunk and gives an empty path for others.
// Matches() is looser: the root plays no part, and the path need only end in the chunk's name,
// starting at a whole segment. So "myui/login.lua" does not match "@ui/login.lua", though its last
// letters are the same.
TEST(SourceMap, ChunkNamesAreFilesBelowTheSourceRoot) {
  const SourceMap rooted("/home/dev/game/lua/"), bare;
  EXPECT_EQ(rooted.PathOf("@ui/login.lua"), "/home/dev/game/lua/ui/login.lua");
  EXPECT_EQ(bare.PathOf("@ui/login.lua"), "ui/login.lua");
  EXPECT_EQ(rooted.PathOf("=coroutines"), "");
  EXPECT_EQ(rooted.PathOf("return 1"), "");

  const struct {
    const char* path;
    const char* chunk;
    bool matches;
  } cases[] = {
      {"/home/dev/game/lua/ui/login.lua", "@ui/login.lua", true},
      {"ui/login.lua", "@ui/login.lua", true},
      {"/elsewhere/ui/login.lua", "@ui/login.lua", true},  // a checkout of the same tree
      {"/home/dev/game/lua/myui/login.lua", "@ui/login.lua", false},
      {"/home/dev/game/lua/ui/login.lua", "@login.lua", true},
      {"/home/dev/game/lua/ui/login.lua", "=ui/login.lua", false},
      {"/home/dev/game/lua/ui/login.lua", "@ui/login.lu", false},
  };
  for (const auto& c : cases) EXPECT_EQ(rooted.Matches(c.path, c.chunk), c.matches) << c.path << " " << c.chunk;
}

// A bare number means the same as "==", and "%2" stops at every multiple of 2. Spaces around the
// operator and the number are ignored.
TEST(HitCondition, EachFormStopsAtItsCounts) {
  const struct {
    const char* text;
    std::vector<int> stopsAt;  // of the counts 1 to 6
  } cases[] = {
      {"3", {3}}, {"==3", {3}}, {">4", {5, 6}}, {">= 4", {4, 5, 6}},
      {"<3", {1, 2}}, {"<=2", {1, 2}}, {"%2", {2, 4, 6}}, {" % 3 ", {3, 6}},
  };
  for (const auto& c : cases) {
    auto condition = HitCondition::Parse(c.text);
    ASSERT_TRUE(condition) << c.text;
    std::vector<int> stops;
    for (int hits = 1; hits <= 6; ++hits)
      if (condition->Stops(hits)) stops.push_back(hits);
    EXPECT_EQ(stops, c.stopsAt) << c.text;
  }
  // Blank text means no condition and gives an empty result, while text that cannot be read
  // throws.
  EXPECT_FALSE(HitCondition::Parse("  "));
  for (const char* bad : {"x", "3x", "%0", ">", "=3"})
    EXPECT_THROW(HitCondition::Parse(bad), std::invalid_argument) << bad;
}

// Sets only the line; Set() gives each breakpoint its id.
LineBreakpoint At(int line) {
  LineBreakpoint breakpoint;
  breakpoint.line = line;
  return breakpoint;
}

TEST(Breakpoints, AChunkFindsTheBreakpointsOfItsFileAsTheyAreReplaced) {
  const SourceMap map("/src");
  Breakpoints breakpoints(map);
  EXPECT_TRUE(breakpoints.empty());
  const auto& set = breakpoints.Set("/src/ui/login.lua", {At(3), At(9)});
  ASSERT_EQ(set.size(), 2u);
  EXPECT_NE(set[0].id, set[1].id);

  // The state hands the same interned name each time.
  std::string chunk = "@ui/login.lua";
  auto* list = breakpoints.ForChunk(chunk.c_str());
  ASSERT_NE(list, nullptr);
  EXPECT_NE(Breakpoints::AtLine(*list, 9), nullptr);
  EXPECT_EQ(Breakpoints::AtLine(*list, 4), nullptr);
  EXPECT_EQ(breakpoints.ForChunk("@ui/other.lua"), nullptr);

  // The same memory holding another name later is not taken for the first.
  chunk = "@ui/other.lua";
  // Both names have 13 characters, so the string keeps its buffer and c_str() the same address. A
  // lookup remembered by address alone would return login.lua's list here.
  EXPECT_EQ(breakpoints.ForChunk(chunk.c_str()), nullptr);
  chunk = "@ui/login.lua";

  breakpoints.Set("/src/ui/login.lua", {At(4)});
  list = breakpoints.ForChunk(chunk.c_str());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Breakpoints::AtLine(*list, 9), nullptr);
  EXPECT_NE(Breakpoints::AtLine(*list, 4), nullptr);

  // An empty list removes the file itself, which makes empty() true again.
  breakpoints.Set("/src/ui/login.lua", {});
  EXPECT_TRUE(breakpoints.empty());
  EXPECT_EQ(breakpoints.ForChunk(chunk.c_str()), nullptr);
  breakpoints.Set("/src/a.lua", {At(1)});
  breakpoints.Clear();
  EXPECT_TRUE(breakpoints.empty());
}

}  // namespace
