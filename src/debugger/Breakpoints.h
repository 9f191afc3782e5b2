#pragma once
// Line breakpoints by source, and the mapping between the chunk names the
// script bundles give scripts ("@ui/login.lua") and the files of the game's
// source folder the editor shows.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace debugger {

// Chunk names to paths and back. With a source root, "@ui/login.lua" is
// ROOT/ui/login.lua; without one, the path is the chunk's own name.
class SourceMap {
 public:
  explicit SourceMap(std::string sourceRoot = {});
  // The path of a chunk; empty for chunks that are no file ("=coroutines", strings run as code).
  std::string PathOf(std::string_view chunk) const;
  // Whether the editor's `path` names the file a chunk was loaded from:
  // the same path, or a path ending in the chunk's name below a folder.
  bool Matches(std::string_view path, std::string_view chunk) const;

 private:
  std::string root_;
};

// When a breakpoint that was reached stops: "N" or "==N" the Nth time,
// ">N", ">=N", "<N", "<=N" while the count compares so, "%N" every Nth time.
class HitCondition {
 public:
  // Nothing for an empty text; throws std::invalid_argument for a bad one.
  static std::optional<HitCondition> Parse(std::string_view text);
  bool Stops(std::int64_t hits) const;

 private:
  enum class Op { Equal, Greater, GreaterEqual, Less, LessEqual, Every } op_ = Op::Equal;
  std::int64_t n_ = 0;
};

struct LineBreakpoint {
  int id = 0;
  int line = 0;
  std::string condition;   // an expression; stops only when true
  std::optional<HitCondition> hits;
  std::string logMessage;  // a log point: prints this ({expressions} filled in) and goes on
  std::int64_t hitCount = 0;
};

// The breakpoints of every source the editor set some in.
class Breakpoints {
 public:
  explicit Breakpoints(const SourceMap& map) : map_(map) {}
  // Replaces the breakpoints of the source at `path`; returns them with their ids.
  const std::vector<LineBreakpoint>& Set(const std::string& path, std::vector<LineBreakpoint> breakpoints);
  bool empty() const { return count_ == 0; }
  void Clear();
  // The breakpoints of the script a chunk was loaded from, or nullptr when
  // it has none. `chunk` is a chunk name as Lua keeps it; the answer is
  // remembered for the same pointer (the state interns its strings) until
  // the breakpoints change.
  std::vector<LineBreakpoint>* ForChunk(const char* chunk);
  // The breakpoint at `line` of a chunk's list, or nullptr.
  static LineBreakpoint* AtLine(std::vector<LineBreakpoint>& list, int line);
  // The path of the source with breakpoints a chunk was loaded from, or nullptr.
  const std::string* PathFor(std::string_view chunk) const;
  const std::vector<LineBreakpoint>& At(const std::string& path) const { return bySource_.at(path); }

  // Sources whose breakpoints fire by probes in their code, not by the hook;
  // a source is not, again, once its breakpoints are set anew.
  void SetProbed(const std::string& path, bool probed);
  bool Probed(const std::vector<LineBreakpoint>* list) const { return probed_.contains(list); }
  void ClearProbed() { probed_.clear(); }
  bool AnyProbed() const { return !probed_.empty(); }
  // Whether a source with breakpoints needs the hook.
  bool NeedsHook() const;
  // The paths of the sources with breakpoints that do not fire by probes.
  std::vector<std::string> NotProbed() const;

 private:
  const SourceMap& map_;
  std::unordered_map<std::string, std::vector<LineBreakpoint>> bySource_;
  struct Known {
    std::string chunk;  // the name the pointer had: a collected name's memory may hold another
    std::vector<LineBreakpoint>* list = nullptr;
  };
  std::unordered_map<const char*, Known> byChunk_;
  std::set<const std::vector<LineBreakpoint>*> probed_;
  std::size_t count_ = 0;
  int nextId_ = 1;
};

}  // namespace debugger
