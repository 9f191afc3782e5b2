#pragma once
// The two UPK targets (from bytes, from a file) check one extraction the same
// way: into a fresh folder below a parent of its own, after which nothing new
// may stand beside that folder, nothing below it may be a link or a left-over
// beside file, and a completed extraction holds every entry's bytes.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "FuzzSupport.h"
#include "engine/io/Files.h"
#include "patch/UPKExtra.h"

namespace fuzz {

namespace fs = std::filesystem;

inline std::set<std::string> EntriesOf(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The folder the targets extract into has the parent UpkParent() to itself.
inline const fs::path& UpkParent() {
  static const fs::path parent = [] {
    fs::path p = Scratch() / "upk";
    fs::create_directories(p);
    return p;
  }();
  return parent;
}

// Runs `extract(outputFolder)` and checks what it left. `bytes` is the archive.
template <class Extract>
void CheckExtraction(std::span<const std::uint8_t> bytes, Extract&& extract) {
  const fs::path out = UpkParent() / "out";
  fs::remove_all(out);
  const std::set<std::string> before = EntriesOf(UpkParent());

  bool completed = false;
  try {
    extract(out.string());
    completed = true;
  } catch (const Holmfast::UpkError&) {
  } catch (const std::system_error&) {
    // A file-system refusal (a name too long, a file where a folder must go).
  }

  std::set<std::string> after = EntriesOf(UpkParent());
  after.erase("out");
  Check(after == before, "extraction leaves nothing beside its output folder");

  // The whole table is checked before anything is written.
  std::vector<Holmfast::OneFileInfor> table;
  try {
    table = Holmfast::UPKExtra::ReadTableFromBytes(bytes);
  } catch (const Holmfast::UpkError&) {
    Check(!fs::exists(out), "a refused table writes nothing");
    return;
  }
  // The later of two entries for one file wins.
  std::map<fs::path, const Holmfast::OneFileInfor*> targets;
  for (const auto& entry : table) targets[(out / entry.m_Path).lexically_normal()] = &entry;

  if (fs::exists(out)) {
    for (const auto& item : fs::recursive_directory_iterator(out)) {
      Check(!item.is_symlink(), "extraction makes no links");
      Check(item.is_directory() || (item.is_regular_file() && targets.contains(item.path().lexically_normal())),
            "extraction makes only folders and the entries' files, and leaves no beside file");
    }
  }
  Check(!table.empty() || !fs::exists(out), "an archive without entries creates nothing");
  if (completed) {
    for (const auto& [path, entry] : targets) {
      const auto written = engine::files::ReadBytes(path.string());
      Check(written.has_value(), "every entry of a completed extraction is a file");
      const auto start = bytes.begin() + entry->m_StartPos;
      Check(std::equal(written->begin(), written->end(), start, start + entry->m_Size),
            "every file holds its entry's bytes");
    }
  }
  fs::remove_all(out);
}

}  // namespace fuzz
