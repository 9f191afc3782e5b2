/*
 * Compares two builds by file hash and stages the difference as a release folder. BuildRelease
 * reads both records and both file maps, picks a version, copies the added and changed files into
 * a temporary package, lets PatchZip pack it, and moves the results into a staged release next to
 * the lists it writes itself. Both working folders are StagedFolder objects: the release is
 * committed as the last file operation, while the package never is and goes away with its scope.
 * Problems found while reading the builds surface as PackError with the path in front.
 */
#include "tools/pack/ReleaseBuilder.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "engine/io/Files.h"
#include "patch/UtilMd5.h"
#include "patch/UtilVersion.h"
#include "patch/VersionCfg.h"

namespace Holmfast::pack {
namespace {
namespace fs = std::filesystem;

constexpr const char* kRecord = "version.json";
constexpr const char* kRootArchive = "root";

// What is kept of a file for the comparison. Only the hash decides whether a file changed; the
// size feeds the totals and the summary.
struct BuildFile {
  std::string md5;
  std::int64_t size = 0;
};

// Works on the text of the path alone, so the path need not exist yet, as with a release folder
// still to be made.
std::string Normal(const std::string& path) { return fs::absolute(path).lexically_normal().generic_string(); }

// The added slash makes whole folder names count: "/a/build2" is not within "/a/build", while
// "/a/build" is within itself.
bool Within(const std::string& inner, const std::string& outer) {
  const std::string a = Normal(inner) + "/", b = Normal(outer) + "/";
  return a.starts_with(b);
}

// Every file of a build but its version record and the engine's ".meta"
// files (which no archive carries), by relative name in byte order.
std::map<std::string, BuildFile> ReadBuild(const std::string& root, const Progress& progress, double from,
                                           double to) {
  std::error_code ec;
  std::vector<std::string> names;
  // A failed step leaves ec set and ends the loop; the throw below keeps a partial listing from
  // passing for the whole build.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string name = it->path().lexically_relative(root).generic_string();
    // The name is relative to the build, so only the record at the top is left out;
    // "lua/version.json" counts as a file.
    if (name == kRecord || name.ends_with(".meta")) continue;
    names.push_back(std::move(name));
  }
  if (ec) throw PackError(root + ": " + ec.message());
  std::sort(names.begin(), names.end());
  std::map<std::string, BuildFile> files;
  for (std::size_t i = 0; i < names.size(); ++i) {
    BuildFile file;
    file.md5 = Util::md5file(root + "/" + names[i], file.size);
    if (file.md5.empty()) throw PackError(root + "/" + names[i] + ": cannot read");
    files.emplace(names[i], file);
    // Maps the file count onto the caller's share of the bar: with 0.15 to 0.3 and three files,
    // the first one reports 0.2.
    if (progress) progress(from + (to - from) * static_cast<double>(i + 1) / static_cast<double>(names.size()));
  }
  return files;
}

VersionCfg ReadRecord(const std::string& root) {
  std::error_code ec;
  // Checked before the record, so that a mistyped folder is reported as such and not as a missing
  // version.json.
  if (!fs::is_directory(root, ec)) throw PackError(root + ": no such folder (a built package's content)");
  const std::string path = root + "/" + kRecord;
  auto text = engine::files::ReadText(path);
  if (!text) throw PackError(path + ": no such file (the build's version record)");
  try {
    return VersionCfg::Create(*text);
  } catch (const RecordParseError& e) {
    throw PackError(path + ": not a version record: " + e.what());
  }
}

bool Lower(const std::string& older, const std::string& newer, const std::string& build) {
  try {
    return Util::CompareVersion(older, newer);
  } catch (const std::exception& e) {
    throw PackError(fmt::format("{}/{}: the versions {} and {} do not compare: {}", build, kRecord, older, newer,
                                e.what()));
  }
}

// "lua/ui/a.lua" gives "lua" and "config.json" gives "root". A top-level folder itself named
// "root" shares that archive; the full names inside keep its files apart from the loose ones.
std::string ArchiveOf(const std::string& name) {
  const auto slash = name.find('/');
  return slash == std::string::npos ? kRootArchive : name.substr(0, slash);
}

// Calling an empty std::function throws, so an absent progress is skipped here.
void Report(const Progress& progress, double fraction) {
  if (progress) progress(fraction);
}

// A folder made beside `out` that replaces it on Commit; removed otherwise.
class StagedFolder {
 public:
  // For "/r/rel" the stage is "/r/rel.part-<pid>", a sibling, since a rename cannot cross file
  // systems. The process id keeps two runs apart, and anything left under the same name is cleared
  // first.
  explicit StagedFolder(const std::string& out) : out_(Normal(out)), stage_(out_ + fmt::format(".part-{}", getpid())) {
    fs::remove_all(stage_);
    fs::create_directories(stage_);
  }
  ~StagedFolder() {
    // The error code overload keeps a failed removal from throwing out of the destructor, which
    // would end the program.
    std::error_code ec;
    if (!committed_) fs::remove_all(stage_, ec);
  }
  const std::string& path() const { return stage_; }
  void Commit() {
    // A rename does not replace a folder that has content, so the old one has to go first.
    fs::remove_all(out_);
    fs::rename(stage_, out_);
    committed_ = true;
  }

 private:
  std::string out_, stage_;
  bool committed_ = false;
};

}  // namespace

std::int64_t ReleaseSummary::upkBytes() const {
  std::int64_t total = 0;
  for (const auto& a : archives) total += a.upkBytes;
  return total;
}

std::int64_t ReleaseSummary::upklBytes() const {
  std::int64_t total = 0;
  for (const auto& a : archives) total += a.upklBytes;
  return total;
}

ReleaseSummary BuildRelease(const std::string& fromBuild, const std::string& toBuild, const std::string& out,
                            int place, const Progress& progress) {
  // Both directions matter: Commit removes `out` whole, which would take a build inside it along,
  // and a release inside a build would be read as part of that build next time.
  for (const auto* build : {&fromBuild, &toBuild})
    if (Within(out, *build) || Within(*build, out))
      throw PackError(out + ": the release folder may not be a build, inside one, or hold one");
  VersionCfg oldRecord = ReadRecord(fromBuild);
  VersionCfg newRecord = ReadRecord(toBuild);
  // Hashing the two builds fills the bar to 0.3, packing takes it to 0.95, and 1.0 is reported
  // only after the commit.
  const auto oldFiles = ReadBuild(fromBuild, progress, 0.0, 0.15);
  const auto newFiles = ReadBuild(toBuild, progress, 0.15, 0.3);

  ReleaseSummary summary;
  summary.fromVersion = oldRecord.version();
  for (const auto& [name, file] : newFiles) {
    auto old = oldFiles.find(name);
    // Same name and same hash means the client already has the file. Walking the map keeps
    // summary.files in byte order of the name.
    if (old != oldFiles.end() && old->second.md5 == file.md5) continue;
    summary.files.push_back({name, file.md5, file.size, ArchiveOf(name), old == oldFiles.end()});
    summary.bytes += file.size;
  }
  for (const auto& [name, file] : oldFiles)
    if (!newFiles.contains(name)) summary.removed.push_back(name);

  // With an old 1.2.0, a new 1.3.0 is taken as it is. A new 1.2.0 keeps 1.2.0 if no file was added
  // or changed, and otherwise the old version is stepped at `place`. Files that were only removed
  // do not count as a change here, because empty() looks at `files` alone.
  if (Lower(oldRecord.version(), newRecord.version(), toBuild)) {
    summary.version = newRecord.version();
  } else if (summary.empty()) {
    summary.version = oldRecord.version();
  } else {
    summary.version = oldRecord.ViewNextVersion(static_cast<std::uint8_t>(place));
    if (summary.version.empty())
      throw PackError(fmt::format("{}/{}: the version {} cannot be stepped (it needs three parts)", fromBuild,
                                  kRecord, oldRecord.version()));
  }
  // The published record is the new build's own, with just the version replaced.
  newRecord.SetVersion(summary.version);

  // The archives come from the client's own packing routine: a package whose
  // patch/<archive>/ folders hold the files under their full names.
  StagedFolder release(out);
  StagedFolder package(out + ".package");
  // Made outside the loop so that the folder exists even when no file changed.
  fs::create_directories(package.path() + "/patch");
  for (const auto& file : summary.files) {
    // "lua/a.lua" goes to "patch/lua/lua/a.lua": first the archive's folder, then the full name.
    const fs::path target = package.path() + "/patch/" + file.archive + "/" + file.name;
    fs::create_directories(target.parent_path());
    fs::copy_file(toBuild + "/" + file.name, target);
  }
  // The final 0 lets the frames run as fast as they can instead of at 60 a second.
  summary.archives = PatchZip(
      package.path(), [&](double fraction) { Report(progress, 0.3 + 0.65 * fraction); }, 0);

  const std::string made = package.path() + "/patch_upk/";
  fs::rename(made + "upkInfo.cfg", release.path() + "/upkInfo.cfg");
  std::string archiveList;
  for (const auto& archive : summary.archives) {
    const std::string file = archive.name + ".upkl";
    fs::rename(made + file, release.path() + "/" + file);
    std::int64_t size = 0;
    // fmt::format takes its arguments by reference, so `size` is read after md5file has run, in
    // whatever order the arguments are evaluated.
    archiveList += fmt::format("{}\t{}\t{}\n", file, Util::md5file(release.path() + "/" + file, size), size);
  }
  std::string patchList;
  for (const auto& file : summary.files) patchList += fmt::format("{}\t{}\t{}\n", file.name, file.md5, file.archive);
  engine::files::WriteAtomic(release.path() + "/patchMd5.lua", patchList);
  engine::files::WriteAtomic(release.path() + "/upkMd5.lua", archiveList);
  newRecord.Save(release.path() + "/" + kRecord);
  engine::files::WriteAtomic(release.path() + "/summary.txt", FormatReleaseSummary(summary));
  // Everything above wrote to the stage, so an exception up to here leaves an existing `out` as it
  // was.
  release.Commit();
  Report(progress, 1.0);
  return summary;
}

// An empty patch gets the short form, without archive or byte lines, but still lists the removed
// files.
std::string FormatReleaseSummary(const ReleaseSummary& summary) {
  if (summary.empty()) {
    std::string text = fmt::format("release {}: the builds hold the same files; the patch is empty\n", summary.version);
    for (const auto& name : summary.removed)
      text += fmt::format("  removed {} (a patch cannot remove it from installed packages)\n", name);
    return text;
  }
  // The changed count includes the added files: one new and two altered give "3 files changed (1
  // added)".
  std::string text = fmt::format("release {} -> {}: {} files changed ({} added), {} removed\n", summary.fromVersion,
                                 summary.version, summary.files.size(),
                                 std::count_if(summary.files.begin(), summary.files.end(),
                                               [](const ReleaseFile& f) { return f.added; }),
                                 summary.removed.size());
  // "added" is padded to the width of "changed" so that the names line up.
  for (const auto& file : summary.files)
    text += fmt::format("  {} {} ({} bytes, in {}.upkl)\n", file.added ? "added  " : "changed", file.name, file.size,
                        file.archive);
  for (const auto& name : summary.removed)
    text += fmt::format("  removed {} (a patch cannot remove it from installed packages)\n", name);
  for (const auto& archive : summary.archives)
    text += fmt::format("  {}.upkl: {} bytes ({} bytes uncompressed)\n", archive.name, archive.upklBytes,
                        archive.upkBytes);
  text += fmt::format("{} bytes of files, {} bytes in archives, {} bytes compressed\n", summary.bytes,
                      summary.upkBytes(), summary.upklBytes());
  return text;
}

}  // namespace Holmfast::pack
