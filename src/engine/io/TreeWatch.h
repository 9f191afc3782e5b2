#pragma once
// Looks at a source tree on real time for the desktop players' reloaders:
// every `pollSeconds` it compares the size and write time of the files that
// `wanted` accepts with what it saw last, and says which were changed, added
// or removed. Between two looks it does nothing.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class TreeWatch {
 public:
  // Files of the tree by their path relative to it ("ui/login.lua").
  using Filter = std::function<bool(const std::filesystem::path& relative)>;

  // Takes the tree as it is at `now` (seconds of real time) as the seen state.
  TreeWatch(std::string root, Filter wanted, double now);

  // The files changed since the last look, when `pollSeconds` have passed
  // since it and something changed; nothing otherwise.
  std::optional<std::vector<std::string>> Poll(double now);
  // The wanted files seen at the last look, in path order.
  std::vector<std::string> files() const;
  const std::string& root() const { return root_; }

  double pollSeconds = 0.25;

 private:
  struct Stamp {
    std::filesystem::file_time_type time;
    std::uintmax_t size = 0;
    bool operator==(const Stamp&) const = default;
  };
  std::map<std::string, Stamp> Scan() const;

  std::string root_;
  Filter wanted_;
  std::map<std::string, Stamp> seen_;
  double lastPoll_;
};

}  // namespace engine
