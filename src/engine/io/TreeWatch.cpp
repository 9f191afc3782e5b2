/*
 * Finds changes in a directory tree by comparing snapshots. Scan maps each accepted file's
 * relative path to its write time and size; Poll takes a new snapshot once the interval has
 * passed, reports the differences from seen_ and then replaces it.
 */
#include "engine/io/TreeWatch.h"

#include <system_error>

namespace engine {
namespace fs = std::filesystem;

// Scan reads root_ and wanted_, so both must stay declared before seen_ in the class.
TreeWatch::TreeWatch(std::string root, Filter wanted, double now)
    : root_(std::move(root)), wanted_(std::move(wanted)), seen_(Scan()), lastPoll_(now) {}

std::map<std::string, TreeWatch::Stamp> TreeWatch::Scan() const {
  std::map<std::string, Stamp> stamps;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path relative = it->path().lexically_relative(root_);
    if (!it->is_regular_file(ec) || !wanted_(relative)) continue;
    Stamp stamp{it->last_write_time(ec), it->file_size(ec)};
    if (!ec) stamps[relative.generic_string()] = stamp;
  }
  return stamps;
}

std::optional<std::vector<std::string>> TreeWatch::Poll(double now) {
  if (now - lastPoll_ < pollSeconds) return std::nullopt;
  lastPoll_ = now;
  auto stamps = Scan();
  if (stamps == seen_) return std::nullopt;
  // New and altered names come first, then removed ones: from {a, b} to {b altered, c} the list is
  // b, c, a.
  std::vector<std::string> changed;
  for (const auto& [name, stamp] : stamps)
    if (auto was = seen_.find(name); was == seen_.end() || !(was->second == stamp)) changed.push_back(name);
  for (const auto& [name, stamp] : seen_)
    if (!stamps.contains(name)) changed.push_back(name);
  seen_ = std::move(stamps);
  return changed;
}

std::vector<std::string> TreeWatch::files() const {
  std::vector<std::string> names;
  for (const auto& [name, stamp] : seen_) names.push_back(name);
  return names;
}

}  // namespace engine
