/*
 * Checks that comparing two build folders publishes a release the client can apply. Each test
 * writes an old and a new build into its own temporary folder, runs the builder and reads the
 * result back, so that lists, archives and version record must agree with one another and with the
 * new build. The parameterised test covers differing builds; the others cover equal builds,
 * repeatable output, refusals that leave an earlier release alone, and the command-line tool. The
 * old build is one shared constant, which tests copy before changing.
 */
#include "tools/pack/ReleaseBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "patch/GlobalPath.h"
#include "patch/Lzma.h"
#include "patch/UPKExtra.h"
#include "patch/UtilMd5.h"
#include "patch/VersionCfg.h"
#include "patch/ZipInterface.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

using namespace Holmfast;
using namespace Holmfast::pack;
namespace fs = std::filesystem;
using testing_support::FileTree;
using testing_support::FilesBelow;
using testing_support::TempDir;

namespace {

// Record("1.0.0") gives {"version":"1.0.0","chanel_name":"demo"}. The arguments are pasted in
// unescaped, so neither may hold a quote or a backslash.
std::string Record(const std::string& version, const std::string& channel = "demo") {
  return R"({"version":")" + version + R"(","chanel_name":")" + channel + R"("})";
}

// The build name becomes the top folder: lua/lua.bundle3d of build "old" lands at
// old/lua/lua.bundle3d below the temporary folder.
void WriteBuild(const TempDir& dir, const std::string& build, const FileTree& files) {
  for (const auto& [name, content] : files) dir.Write(build + "/" + name, content);
}

// The files of a release, unpacked as the client would: every archive of
// upkInfo.cfg decompressed and extracted into "base/<archive>".
FileTree Unpacked(const TempDir& dir, const std::string& release) {
  const std::string base = dir / "unpacked";
  // Files left by an earlier call would otherwise be counted as part of this release.
  fs::remove_all(base);
  for (const auto& file : ZipInterface::ParseUpkInfo(dir.Read(release + "/upkInfo.cfg"))) {
    // The stem drops the extension, so lua.upkl unpacks below base/lua. One folder per archive
    // keeps visible which archive each file came from.
    const std::string archive = fs::path(file).stem().string();
    // Two layers come off in turn, first the LZMA compression, then the upk container. Each round
    // reuses archive.upk, so extraction has to follow its own decompression directly.
    LZMAHelper::DecompressFile(dir / (release + "/" + file), dir / "archive.upk");
    UPKExtra::ExtraUPK(dir / "archive.upk", base + "/" + archive, nullptr);
  }
  return FilesBelow(base);
}

// The old build: scripts, a UI bundle and its manifest, a file at the root.
const FileTree kOld{{"version.json", Record("1.0.0")},
                    {"lua/lua.bundle3d", "game v1"},
                    {"lua/lua_network.bundle3d", "net v1"},
                    {"ui/lobby.bundle3d", "lobby v1"},
                    {"ui/ui", "manifest v1"},
                    {"resources.bundle3d", "resources"},
                    {"retired.txt", "gone in the new build"}};

// One difference between two builds and the release it must give. The changes can replace or add
// files but not remove them; the test itself removes retired.txt.
struct Case {
  const char* what;
  FileTree changes;        // applied to the old build to make the new one
  const char* newVersion;  // of the new build's record
  const char* step;        // "" for the default
  const char* expectVersion;
  // Leaves out version.json: it differs in every case, yet it is published as the release's own
  // record and not inside an archive.
  std::map<std::string, std::string> expectPatched;  // name -> archive
};

// GoogleTest finds this by argument-dependent lookup and prints the description when a case fails,
// instead of the parameter's raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

}  // namespace

class ReleaseBuilderTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReleaseBuilderTest, PublishesTheChangedFilesAndTheirLists) {
  const Case& c = GetParam();
  TempDir dir;
  WriteBuild(dir, "old", kOld);
  FileTree next = kOld;
  next.erase("retired.txt");
  for (const auto& [name, content] : c.changes) next[name] = content;
  // Set after the case's changes, so this record stands. The different channel name tells the new
  // build's record from the old one in the release.
  next["version.json"] = Record(c.newVersion, "demo-next");
  WriteBuild(dir, "new", next);

  // Places count version parts from the left: 1.0.0 becomes 2.0.0 at place 1, 1.1.0 at place 2 and
  // 1.0.1 at place 3. An empty step falls through to 2.
  int place = std::string(c.step) == "major" ? 1 : std::string(c.step) == "patch" ? 3 : 2;
  auto summary = BuildRelease(dir / "old", dir / "new", dir / "release", place);
  EXPECT_EQ(summary.version, c.expectVersion);
  EXPECT_EQ(summary.removed, std::vector<std::string>{"retired.txt"});

  // The record: the new build's members with the release's version.
  auto record = VersionCfg::Create(dir.Read("release/version.json"));
  EXPECT_EQ(record.version(), c.expectVersion);
  EXPECT_EQ(record.config().chanel_name, "demo-next");

  // The patch list names exactly the changed files, as the client reads it.
  std::map<std::string, std::string> patched;
  for (const auto& file : summary.files) patched[file.name] = file.archive;
  EXPECT_EQ(patched, c.expectPatched);
  std::vector<std::string> listed;
  // The map iterates in key order, so the comparison below also requires the patch list to be
  // sorted by name.
  for (const auto& [name, archive] : c.expectPatched) listed.push_back(name);
  EXPECT_EQ(GlobalPath::ParsePatchList(dir.Read("release/patchMd5.lua")), listed);
  for (const auto& [name, md5] : GlobalPath::ParsePackageList(dir.Read("release/patchMd5.lua")))
    EXPECT_EQ(md5, Util::md5(next.at(name))) << name;

  // Unpacked, every archive gives its files under base/<archive>/<name>.
  FileTree expectUnpacked;
  // The archive name stands before the file's full path: lua/lua.bundle3d is expected at
  // lua/lua/lua.bundle3d, and the file at the root at root/resources.bundle3d.
  for (const auto& [name, archive] : c.expectPatched) expectUnpacked[archive + "/" + name] = next.at(name);
  EXPECT_EQ(Unpacked(dir, "release"), expectUnpacked);

  // The archive list's sums and sizes are those of the files published.
  std::size_t archives = 0;
  // The patch list parser serves here to take the file name from each row; sum and size are then
  // checked against the raw text.
  for (const auto& line : GlobalPath::ParsePatchList(dir.Read("release/upkMd5.lua"))) {
    ++archives;
    std::int64_t size = 0;
    const std::string md5 = Util::md5file(dir / ("release/" + line), size);
    // Matches the row from name to newline, so a right sum beside a wrong size fails too.
    EXPECT_NE(dir.Read("release/upkMd5.lua").find(line + "\t" + md5 + "\t" + std::to_string(size) + "\n"),
              std::string::npos)
        << line;
  }
  // An empty list would pass the loop above without one check; the count ties it to the archives
  // in the summary.
  EXPECT_EQ(archives, summary.archives.size());
  EXPECT_EQ(dir.Read("release/summary.txt"), FormatReleaseSummary(summary));
}

INSTANTIATE_TEST_SUITE_P(
    KnownDifferences, ReleaseBuilderTest,
    ::testing::Values(
        Case{"a changed script bundle steps the minor part", {{"lua/lua.bundle3d", "game v2"}}, "1.0.0", "",
             "1.1.0", {{"lua/lua.bundle3d", "lua"}}},
        Case{"changes in three places, one at the root, stepped at the patch part",
             {{"lua/lua_network.bundle3d", "net v2"}, {"ui/ui", "manifest v2"}, {"resources.bundle3d", "more"}},
             "1.0.0", "patch", "1.0.1",
             {{"lua/lua_network.bundle3d", "lua"}, {"resources.bundle3d", "root"}, {"ui/ui", "ui"}}},
        Case{"an added file in a new folder; the new build's higher version wins",
             {{"proto/demo.pb", "schema"}, {"ui/lobby.bundle3d", "lobby v2"}}, "2.5.0", "", "2.5.0",
             {{"proto/demo.pb", "proto"}, {"ui/lobby.bundle3d", "ui"}}},
        Case{"a major step", {{"lua/lua.bundle3d", "game v2"}}, "1.0.0", "major", "2.0.0",
             {{"lua/lua.bundle3d", "lua"}}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Without a difference the version is not stepped, but the lists are still written, as empty
// files.
TEST(ReleaseBuilder, IdenticalBuildsGiveTheEmptyPatch) {
  TempDir dir;
  WriteBuild(dir, "old", kOld);
  WriteBuild(dir, "new", kOld);
  auto summary = BuildRelease(dir / "old", dir / "new", dir / "release");
  EXPECT_TRUE(summary.empty());
  EXPECT_EQ(summary.version, "1.0.0");
  // version.json is compared with itself, so this proves only that it exists and that nothing
  // unexpected lies beside it. Its version is checked separately below.
  EXPECT_EQ(FilesBelow(dir / "release"),
            (FileTree{{"patchMd5.lua", ""},
                      {"upkInfo.cfg", ""},
                      {"upkMd5.lua", ""},
                      {"version.json", dir.Read("release/version.json")},
                      {"summary.txt", "release 1.0.0: the builds hold the same files; the patch is empty\n"}}));
  EXPECT_EQ(VersionCfg::Create(dir.Read("release/version.json")).version(), "1.0.0");
}

// The output may depend on the two builds alone: a timestamp or an unstable file order in a
// published file would make the two folders differ.
TEST(ReleaseBuilder, TheSameBuildsGiveTheSameBytes) {
  TempDir dir;
  WriteBuild(dir, "old", kOld);
  FileTree next = kOld;
  std::string big;
  // Gives about 413,000 bytes of repetitive text, which puts the size limit below near 103,000
  // bytes. The few bytes per file in kOld could not show compression.
  for (int i = 0; i < 20000; ++i) big += "local x" + std::to_string(i) + " = " + std::to_string(i * 7) + "\n";
  next["lua/lua.bundle3d"] = big;
  next["ui/lobby.bundle3d"] = "lobby v2";
  WriteBuild(dir, "new", next);
  BuildRelease(dir / "old", dir / "new", dir / "first");
  BuildRelease(dir / "old", dir / "new", dir / "second");
  EXPECT_EQ(FilesBelow(dir / "first"), FilesBelow(dir / "second"));
  EXPECT_LT(fs::file_size(dir / "first/lua.upkl"), big.size() / 4) << "the archives are compressed";
}

TEST(ReleaseBuilder, RefusesWithoutTouchingAnEarlierRelease) {
  TempDir dir;
  WriteBuild(dir, "old", kOld);
  FileTree next = kOld;
  next["lua/lua.bundle3d"] = "game v2";
  WriteBuild(dir, "new", next);
  dir.Write("release/earlier.txt", "an earlier release");

  struct Refusal {
    std::string from, to, out, message;
  };
  dir.Write("broken/version.json", "{not json");
  // A readable record whose version has two parts instead of three, so it is refused when the
  // version is stepped and not when the record is read.
  dir.Write("odd/version.json", Record("1.0"));
  dir.Write("odd/a.txt", "a");
  // The first two outputs lie inside the new build and around both builds. The other rows have an
  // acceptable output and fail on an input folder.
  for (const auto& r : std::vector<Refusal>{
           {dir / "old", dir / "new", dir / "new/release", "may not be a build, inside one, or hold one"},
           {dir / "old", dir / "new", dir.path(), "may not be a build, inside one, or hold one"},
           {dir / "old", dir / "broken", dir / "release", "broken/version.json: not a version record"},
           {dir / "nothing", dir / "new", dir / "release", "nothing: no such folder"},
           {dir / "odd", dir / "new", dir / "release", "cannot be stepped"},
       }) {
    // A build that succeeds must reach ADD_FAILURE, or the missing refusal would go unnoticed. An
    // exception other than PackError is not caught and fails the test.
    try {
      BuildRelease(r.from, r.to, r.out);
      ADD_FAILURE() << "no refusal for " << r.from << " -> " << r.to << " into " << r.out;
    } catch (const PackError& e) {
      EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(FilesBelow(dir / "release"), (FileTree{{"earlier.txt", "an earlier release"}}));
  }
  // Looks at the top level only, where a half-built folder beside "release" would show.
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path();
}

TEST(ReleaseBuilder, TheToolPrintsTheSummaryAndTellsUsageErrors) {
  TempDir dir;
  WriteBuild(dir, "old", kOld);
  FileTree next = kOld;
  next["lua/lua.bundle3d"] = "game v2";
  WriteBuild(dir, "new", next);
  auto run = testing_support::RunProgram(
      {HOLMFAST_PACK, "release", "--from", dir / "old", "--to", dir / "new", "--out", dir / "release"}, dir.path());
  EXPECT_EQ(run.code, 0) << run.err;
  // The / of TempDir binds tighter than +, so the path is joined first and then appended to the
  // text.
  EXPECT_EQ(run.out, dir.Read("release/summary.txt") + "written to " + dir / "release" + "\n");
  EXPECT_EQ(run.err, "") << "no progress bar without a terminal";

  // A missing option, a source folder that does not exist and an unknown step all end with exit
  // code 2.
  for (const auto& words : std::vector<std::vector<std::string>>{
           {"release", "--from", dir / "old", "--to", dir / "new"},
           {"release", "--from", dir / "nothing", "--to", dir / "new", "--out", dir / "r"},
           {"release", "--from", dir / "old", "--to", dir / "new", "--out", dir / "r", "--step", "huge"}}) {
    std::vector<std::string> command{HOLMFAST_PACK};
    command.insert(command.end(), words.begin(), words.end());
    EXPECT_EQ(testing_support::RunProgram(command, dir.path()).code, 2) << words.back();
  }
  // Here the command line is well formed but the output lies inside a build, which gives exit code
  // 1 and a message on stderr that carries the tool's name.
  auto refused = testing_support::RunProgram(
      {HOLMFAST_PACK, "release", "--from", dir / "old", "--to", dir / "new", "--out", dir / "new/r"}, dir.path());
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("holmfast-pack: "), std::string::npos) << refused.err;
}
