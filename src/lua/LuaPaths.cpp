/*
 * The slow side of path lookup: joins the path, finds or adds its segments, and notes the entry in
 * the recent slot that Find checks first.
 */
#include "lua/LuaPaths.h"

#include <algorithm>

namespace lua::detail {

std::string PathParts::Joined() const {
  std::string path(module);
  if (!module.empty()) path += '.';
  path += func;
  return path;
}

const PathTable::Segments* PathTable::FindByName(lua_State* L, PathParts path) {
  std::string joined = path.Joined();
  auto it = paths_.find(joined);
  if (it == paths_.end()) {
    // Three dots at most: "a.b.c.d" makes four segments and fills refs exactly.
    if (paths_.size() >= kMaxPaths || std::count(joined.begin(), joined.end(), '.') >= kMaxSegments) return nullptr;
    it = paths_.emplace(joined, Add(L, joined)).first;
  }
  // The pointer stays valid as the map grows, since rehashing does not move an unordered_map's
  // elements, and none are erased.
  recent_[SlotOf(path)] = {path.module.data(), path.func.data(), &*it};
  return &it->second;
}

PathTable::Segments PathTable::Add(lua_State* L, std::string_view joined) {
  // Split at every dot, as the full lookup does. The strings live as long as the state.
  Segments segments;
  for (std::size_t begin = 0;;) {
    const std::size_t dot = joined.find('.', begin);
    const std::size_t end = dot == std::string_view::npos ? joined.size() : dot;
    lua_pushlstring(L, joined.data() + begin, end - begin);
    segments.refs[segments.count++] = luaL_ref(L, LUA_REGISTRYINDEX);
    if (dot == std::string_view::npos) break;
    begin = dot + 1;
  }
  return segments;
}

}  // namespace lua::detail
