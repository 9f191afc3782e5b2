#pragma once
// The dotted paths the host calls scripts by ("game.Add"), each split once
// into its segments, which the state keeps as Lua strings in its registry:
// a call then builds no path and pushes no string, and reads the segments
// with raw table reads. Only the names are kept, never the
// functions, so a script that replaces a function is seen by the next call.
#include <lua.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lua::detail {

// "module.func", or "func" alone when module is empty.
struct PathParts {
  std::string_view module, func;
  std::string Joined() const;
  bool Joins(std::string_view joined) const {
    if (module.empty()) return Same(func, joined);
    return joined.size() == module.size() + 1 + func.size() && Same(module, joined.substr(0, module.size())) &&
           joined[module.size()] == '.' && Same(func, joined.substr(module.size() + 1));
  }
  // Byte by byte: the names are short, and a library call costs more than they do.
  static bool Same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
};

class PathTable {
 public:
  // Enough for every path the host calls; a script making up paths without
  // end is served by the full lookup past it.
  static constexpr std::size_t kMaxPaths = 256;
  // Deeper paths are left to the full lookup, so that a call knows how much stack it needs.
  static constexpr int kMaxSegments = 4;
  // The registry references of a path's segment strings.
  struct Segments {
    int refs[kMaxSegments] = {};
    int count = 0;
  };

  // The segments of `path`, added to L's registry on first use; nullptr
  // for a path deeper than kMaxSegments and once kMaxPaths paths are kept.
  const Segments* Find(lua_State* L, PathParts path) {
    const Recent& recent = recent_[SlotOf(path)];
    if (recent.kept && recent.module == path.module.data() && recent.func == path.func.data() &&
        path.Joins(recent.kept->first))
      return &recent.kept->second;
    return FindByName(L, path);
  }

 private:
  using Kept = std::pair<const std::string, Segments>;  // the joined path and its segments
  // The path last found at each slot, by where the caller's strings lie:
  // the host passes the same literals every time, so this is checked first.
  struct Recent {
    const char* module = nullptr;
    const char* func = nullptr;
    const Kept* kept = nullptr;
  };
    static std::size_t SlotOf(PathParts path) {
    const auto mixed = (reinterpret_cast<std::uintptr_t>(path.module.data()) * 0x9E3779B97F4A7C15ull) ^
                       reinterpret_cast<std::uintptr_t>(path.func.data());
    return static_cast<std::size_t>((mixed * 0xBF58476D1CE4E5B9ull) >> 58);  // of 64 slots
  }
  // Find past the recent slots: by the joined path, kept as recent.
  const Segments* FindByName(lua_State* L, PathParts path);
  // Makes the segment strings of `joined`.
  static Segments Add(lua_State* L, std::string_view joined);

  std::array<Recent, 64> recent_{};
  std::unordered_map<std::string, Segments> paths_;
};

}  // namespace lua::detail
