/*
 * Keeps the editor's line breakpoints by source path and finds those of a running chunk. Set
 * stores a source's list, ForChunk matches a chunk name to it through SourceMap and remembers the
 * answer, and AtLine picks the breakpoint of a line, whose HitCondition tells from a hit count
 * whether to stop. The remembered answers and the probed set hold addresses of lists inside the
 * path map, so code that replaces or drops lists must keep them in step.
 */
#include "debugger/Breakpoints.h"

#include <charconv>
#include <stdexcept>

namespace debugger {

// Trailing slashes go because PathOf adds its own; a root of "/" stays, since an empty one means
// no root.
SourceMap::SourceMap(std::string sourceRoot) : root_(std::move(sourceRoot)) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

std::string SourceMap::PathOf(std::string_view chunk) const {
  if (chunk.empty() || chunk.front() != '@') return {};
  chunk.remove_prefix(1);
  return root_.empty() ? std::string(chunk) : root_ + "/" + std::string(chunk);
}

bool SourceMap::Matches(std::string_view path, std::string_view chunk) const {
  if (chunk.empty() || chunk.front() != '@') return false;
  chunk.remove_prefix(1);
  if (path == chunk) return true;
  // The character before the match must be a slash: "/src/ui/login.lua" matches "@ui/login.lua",
  // "/src/gui/login.lua" does not. The size test keeps that index in range.
  return path.size() > chunk.size() && path.ends_with(chunk) && path[path.size() - chunk.size() - 1] == '/';
}

std::optional<HitCondition> HitCondition::Parse(std::string_view text) {
  auto trim = [](std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  };
  text = trim(text);
  if (text.empty()) return std::nullopt;
  // The two-character operators come first: were ">" tried before ">=", ">=5" would leave "=5",
  // which is no number. A bare "5" matches no prefix and keeps Equal.
  static const std::pair<std::string_view, Op> kOps[] = {{"==", Op::Equal}, {">=", Op::GreaterEqual},
                                                         {"<=", Op::LessEqual}, {">", Op::Greater},
                                                         {"<", Op::Less},       {"%", Op::Every}};
  HitCondition condition;
  for (const auto& [prefix, op] : kOps)
    if (text.starts_with(prefix)) {
      condition.op_ = op;
      text = trim(text.substr(prefix.size()));
      break;
    }
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), condition.n_);
  // "%0" is refused here because Stops divides by n_.
  if (ec != std::errc() || ptr != text.data() + text.size() || (condition.op_ == Op::Every && condition.n_ <= 0))
    throw std::invalid_argument("a hit count is N, ==N, >N, >=N, <N, <=N or %N");
  return condition;
}

bool HitCondition::Stops(std::int64_t hits) const {
  switch (op_) {
    case Op::Equal: return hits == n_;
    case Op::Greater: return hits > n_;
    case Op::GreaterEqual: return hits >= n_;
    case Op::Less: return hits < n_;
    case Op::LessEqual: return hits <= n_;
    case Op::Every: return hits % n_ == 0;
  }
  return false;
}

const std::vector<LineBreakpoint>& Breakpoints::Set(const std::string& path, std::vector<LineBreakpoint> breakpoints) {
  // Misses are remembered too: a chunk looked up before its source had breakpoints would otherwise
  // stay without them.
  byChunk_.clear();
  auto& list = bySource_[path];
  probed_.erase(&list);
  count_ -= list.size();
  for (auto& breakpoint : breakpoints) breakpoint.id = nextId_++;
  // The new list moves into the same map value, whose address survives rehashing; an empty one
  // leaves its entry behind, which the searches below skip.
  list = std::move(breakpoints);
  count_ += list.size();
  return list;
}

// nextId_ runs on, so breakpoints set later do not reuse earlier ids.
void Breakpoints::Clear() {
  probed_.clear();
  bySource_.clear();
  byChunk_.clear();
  count_ = 0;
}

std::vector<LineBreakpoint>* Breakpoints::ForChunk(const char* chunk) {
  auto it = byChunk_.find(chunk);
  if (it != byChunk_.end() && it->second.chunk == chunk) return it->second.list;
  const std::string* path = PathFor(chunk);
  std::vector<LineBreakpoint>* found = path ? &bySource_.at(*path) : nullptr;
  byChunk_[chunk] = Known{chunk, found};
  return found;
}

LineBreakpoint* Breakpoints::AtLine(std::vector<LineBreakpoint>& list, int line) {
  // With two breakpoints on one line, the first in the list wins.
  for (auto& breakpoint : list)
    if (breakpoint.line == line) return &breakpoint;
  return nullptr;
}

const std::string* Breakpoints::PathFor(std::string_view chunk) const {
  for (const auto& [path, list] : bySource_)
    if (!list.empty() && map_.Matches(path, chunk)) return &path;
  return nullptr;
}

void Breakpoints::SetProbed(const std::string& path, bool probed) {
  auto it = bySource_.find(path);
  if (it == bySource_.end()) return;
  if (probed)
    probed_.insert(&it->second);
  else
    probed_.erase(&it->second);
}

bool Breakpoints::NeedsHook() const {
  for (const auto& [path, list] : bySource_)
    if (!list.empty() && !probed_.contains(&list)) return true;
  return false;
}

std::vector<std::string> Breakpoints::NotProbed() const {
  std::vector<std::string> paths;
  for (const auto& [path, list] : bySource_)
    if (!list.empty() && !probed_.contains(&list)) paths.push_back(path);
  return paths;
}

}  // namespace debugger
