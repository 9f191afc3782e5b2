/*
 * Packs real archives, lists them in upkInfo.cfg and runs ZipInterface's unzip and zip routines on
 * them, checking files, task states, progress and log. An archive goes from a source folder to a
 * .upk, then to a compressed .upkl in the package, and back through the work folder unZipUpks into
 * base/<name>. StartUnzip() records what the two callbacks report, and RunToCompletion() steps
 * frames until the completion has come and then checks that it came once. Tasks are read from the
 * static m_TreadList, whose keys are the archives' URLs, so it describes the latest run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/io/Files.h"
#include "patch/Lzma.h"
#include "patch/MyPackRes.h"
#include "patch/ZipInterface.h"
#include "support/Durability.h"
#include "support/EngineFixture.h"
#include "support/PrivateMounts.h"
#include "support/TempDir.h"

using namespace Holmfast;
namespace fs = std::filesystem;
using engine::LogType;
using testing_support::TempDir;

namespace {

// Adds nothing to Component; it is there because a routine is started on a component.
struct Host : engine::Component {};

// A missing root gives an empty set rather than an exception. Folders are left out, so an empty
// folder needs a check of its own.
std::set<std::string> FilesBelow(const std::string& root) {
  std::set<std::string> out;
  if (!fs::exists(root)) return out;
  for (auto& e : fs::recursive_directory_iterator(root))
    if (!e.is_directory()) out.insert(fs::relative(e.path(), root).generic_string());
  return out;
}

class ZipInterfaceTest : public testing_support::EngineFixture {
 protected:
  // Must stay above pkg and data: members are initialised in the order of declaration, and both
  // paths are built from it.
  TempDir tmp;
  std::string pkg = tmp / "pkg";
  std::string data = tmp / "data";
  Host* host = engine::GameObject::Create("GameManager")->AddComponent<Host>();

  std::vector<float> fractions;
  int completions = 0;
  bool success = false;
  // Starts at -1, which no completion reports here: a run that ends before any worker starts gives
  // 0, a timed one 0 or more.
  double elapsed = -1;
  // Optional hooks, called from inside the callbacks. They let a test look at disk and tasks at
  // that very moment, before the routine or the system goes on.
  std::function<void()> atCompletion;
  std::function<void()> atProgress;

  ZipInterfaceTest() {
    fs::create_directories(pkg);
    fs::create_directories(data);
  }

  // pkg/<name>.upkl holding `files` (relative path -> content).
  void Archive(const std::string& name, const std::map<std::string, std::string>& files) {
    // Source folder and .upk stay outside pkg, so the package holds the .upkl alone, as a
    // downloaded one would.
    const std::string folder = "src-" + name;
    fs::create_directories(tmp / folder);
    for (const auto& [path, content] : files) tmp.Write(folder + "/" + path, content);
    MyPackRes::PackFolder(tmp / folder, tmp / (name + ".upk"), nullptr);
    LZMAHelper::CompressFile(tmp / (name + ".upk"), pkg + "/" + name + ".upkl");
  }
  // The same text serves as the key in m_TreadList and as the start of a task's error, so tests
  // use it for both.
  std::string Url(const std::string& name) const { return "file://" + pkg + "/" + name; }

  // An empty root means pkg. A root ends with a slash, since archive names follow it directly.
  void StartUnzip(std::string root = {}) {
    if (root.empty()) root = "file://" + pkg + "/";
    host->StartRoutine(ZipInterface::StartUnzip(
        {root, data},
        [this](float f) {
          fractions.push_back(f);
          if (atProgress) atProgress();
        },
        [this](bool ok, double ms) {
          ++completions;
          success = ok;
          elapsed = ms;
          if (atCompletion) atCompletion();
        }));
  }
  // The three extra frames would bring a repeated completion to light as a count of 2. The
  // assertion leaves only this helper, so the calling test goes on after a timeout.
  void RunToCompletion() {
    ASSERT_TRUE(FramesUntil([this] { return completions > 0; }));
    Frames(3);  // and never again
    EXPECT_EQ(completions, 1);
  }
  void ExpectFractionsWellFormed() {
    ASSERT_FALSE(fractions.empty());
    for (float f : fractions) EXPECT_TRUE(f >= 0 && f <= 1) << f;
    EXPECT_FLOAT_EQ(fractions.back(), 1.0f);
  }
};

TEST_F(ZipInterfaceTest, UnpacksEveryListedArchiveIntoBaseOnItsOwnThread) {
  Archive("a", {{"x.txt", "ax"}, {"sub/y.txt", "ay"}});
  // Extraction reads 1 once the last data is written, while the empty
  // files after it are still to be created.
  std::map<std::string, std::string> b{{"big.bin", std::string(4 << 20, 'b')}};
  // Counting from 10000 gives names of equal length, 10000 to 11999. With big.bin that makes 2001
  // files in b, and with two from a and one from c the 2004 expected in base.
  for (int i = 0; i < 2000; ++i) b["empty/" + std::to_string(10000 + i)] = "";
  Archive("b", b);
  Archive("c", {{"数据.txt", "c"}});
  tmp.Write("pkg/upkInfo.cfg", "/a.upkl\n/b.upkl\n/c.upkl\n");
  tmp.Write("data/base/stale.txt", "from an older patch");
  tmp.Write("data/unZipUpks/left.upk", "left over");

  // Looks at the state inside the callback: completion must wait until each task is finished and
  // the work folder is gone, not just until progress reads 1.
  atCompletion = [this] {
    for (const auto& [key, task] : ZipInterface::m_TreadList) EXPECT_EQ(task->_state, ZipInterface::kFinished) << key;
    EXPECT_EQ(FilesBelow(data + "/base/b").size(), 2001u);
    EXPECT_FALSE(fs::exists(data + "/unZipUpks"));
  };
  // Joined over all progress calls, so one call that sees a stale file or no work folder turns it
  // false for good.
  bool workFolderWhileRunning = true;
  atProgress = [&] {
    workFolderWhileRunning = workFolderWhileRunning && fs::is_directory(data + "/unZipUpks") &&
                             !fs::exists(data + "/unZipUpks/left.upk") && !fs::exists(data + "/base/stale.txt");
  };
  StartUnzip();
  RunToCompletion();

  EXPECT_TRUE(success);
  EXPECT_GE(elapsed, 0);
  EXPECT_TRUE(workFolderWhileRunning);
  auto files = FilesBelow(data + "/base");
  EXPECT_EQ(files.size(), 2004u);
  for (const char* name : {"a/sub/y.txt", "a/x.txt", "b/big.bin", "b/empty/11999", "c/数据.txt"})
    EXPECT_TRUE(files.contains(name)) << name;
  EXPECT_EQ(fs::file_size(data + "/base/b/big.bin"), 4u << 20);
  EXPECT_EQ(tmp.Read("data/base/a/sub/y.txt"), "ay");
  EXPECT_EQ(tmp.Read("data/base/c/数据.txt"), "c");
  EXPECT_EQ(ZipInterface::m_TreadList.size(), 3u);
  EXPECT_EQ(ZipInterface::m_allPro, 3);
  ExpectFractionsWellFormed();

  EXPECT_TRUE(Logged(LogType::Info, "upkInfoCfgPath=" + Url("upkInfo.cfg")));
  for (const char* name : {"a.upkl", "b.upkl", "c.upkl"}) EXPECT_TRUE(Logged(LogType::Info, "strlist=" + Url(name)));
  EXPECT_TRUE(Logged(LogType::Debug, "m_TreadList cout=3"));
  EXPECT_TRUE(LoggedContaining(LogType::Debug, "耗時："));
  EXPECT_TRUE(Messages(LogType::Error).empty());
}

// The batch is flushed once, by whichever worker ends last: when the
// completion reports success, every archive's files are on the disk.
TEST_F(ZipInterfaceTest, EveryExtractedFileIsOnTheDiskWhenTheBatchCompletes) {
  if (!testing_support::UnwrittenPagesShowIn(tmp.path())) GTEST_SKIP() << "the page cache does not show flushes here";
  Archive("a", {{"x.bin", std::string(300000, 'a')}});
  Archive("b", {{"big.bin", std::string(4 << 20, 'b')}, {"sub/y.txt", "by"}});
  Archive("c", {{"z.txt", std::string(70000, 'c')}});
  tmp.Write("pkg/upkInfo.cfg", "/a.upkl\n/b.upkl\n/c.upkl\n");
  std::map<std::string, std::optional<bool>> unwritten;
  // Asked during the completion itself, because later the kernel may have written the pages by its
  // own timing and hidden a missing flush.
  atCompletion = [&] {
    for (const char* name : {"a/x.bin", "b/big.bin", "b/sub/y.txt", "c/z.txt"})
      unwritten[name] = testing_support::HasUnwrittenPages(data + "/base/" + name);
  };
  StartUnzip();
  RunToCompletion();
  ASSERT_TRUE(success);
  // An answer that could not be determined is an empty optional, which does not equal false and so
  // fails too.
  for (const auto& [name, pending] : unwritten) EXPECT_EQ(pending, false) << name;
}

TEST_F(ZipInterfaceTest, FailedArchiveMakesTheBatchFailAfterTheOthersFinish) {
  Archive("good", {{"g.txt", "good"}});
  Archive("bad", {{"b.txt", std::string(100000, 'x')}});
  auto bytes = engine::files::ReadBytes(pkg + "/bad.upkl").value();
  // The first 13 bytes stay and the rest is overwritten, so the archive still loads and fails only
  // in its worker, during decompression. That is what lets the good archive finish beside it.
  std::fill(bytes.begin() + 13, bytes.end(), 0x5A);
  engine::files::WriteAtomic(pkg + "/bad.upkl", std::string(bytes.begin(), bytes.end()));
  tmp.Write("pkg/upkInfo.cfg", "/good.upkl\n/bad.upkl\n");

  StartUnzip();
  RunToCompletion();

  EXPECT_FALSE(success);
  EXPECT_GE(elapsed, 0);
  EXPECT_EQ(tmp.Read("data/base/good/g.txt"), "good");
  EXPECT_FALSE(fs::exists(data + "/unZipUpks"));
  auto& bad = *ZipInterface::m_TreadList.at(Url("bad.upkl"));
  EXPECT_EQ(bad._state, ZipInterface::kFailed);
  EXPECT_TRUE(bad._error.starts_with(Url("bad.upkl") + ": LZMA: ")) << bad._error;
  // Logged by the worker and again at each poll of the watcher.
  auto errors = Messages(LogType::Error);
  // A lower bound, since the number of polls after the failure depends on timing.
  EXPECT_GE(std::count(errors.begin(), errors.end(), bad._error), 2);
  ExpectFractionsWellFormed();
}

// A listed name whose folder would not lie below base is refused, and what
// it holds is written nowhere.
TEST_F(ZipInterfaceTest, AListedNameThatLeavesBaseFailsItsArchive) {
  // Cut at its last dot, "..." leaves "..", "..upkl" leaves "." and ".upkl" leaves nothing. None
  // of these is a folder below base; the first would be the data directory itself.
  for (const std::string listed : {"...", "..upkl", ".upkl"}) {
    SCOPED_TRACE(listed);
    fs::remove_all(data);
    fs::create_directories(data);
    completions = 0;
    Archive("escape", {{"planted.txt", "planted"}});
    // The archive is well formed and only its name changes, so a failure can come from nothing but
    // the name.
    fs::rename(pkg + "/escape.upkl", pkg + "/" + listed);
    tmp.Write("pkg/upkInfo.cfg", "/" + listed + "\n");
    StartUnzip();
    RunToCompletion();
    EXPECT_FALSE(success);
    EXPECT_EQ(FilesBelow(data), std::set<std::string>{}) << "nothing extracted anywhere";
    EXPECT_TRUE(ZipInterface::m_TreadList.at(Url(listed))->_error.ends_with("which names no archive folder"));
  }
}

// The disk fills while an archive's files are written: the batch fails
// with the reason logged, and nothing is left beside the files.
TEST_F(ZipInterfaceTest, AFullDiskDuringExtractionFailsTheBatch) {
  testing_support::PrivateMounts mounts;
  if (!mounts.Enter()) GTEST_SKIP() << mounts.why();
  // Room for the decompressed archive, not for its files as well.
  mounts.MountTmpfs(data, 192 << 10);
  // The disk has 196608 bytes. The decompressed archive takes more than 131072 of them for
  // big.bin's content, which leaves less than 65536 for extracting the same 131072 bytes again.
  Archive("a", {{"big.bin", std::string(128 << 10, 'b')}});
  tmp.Write("pkg/upkInfo.cfg", "/a.upkl\n");

  StartUnzip();
  RunToCompletion();

  EXPECT_FALSE(success);
  auto& task = *ZipInterface::m_TreadList.at(Url("a.upkl"));
  EXPECT_EQ(task._state, ZipInterface::kFailed);
  // A new file is written in place, and removed again when that fails.
  const std::string reason = Url("a.upkl") + ": cannot write " + data + "/base/a/big.bin: ";
  EXPECT_TRUE(task._error.starts_with(reason)) << task._error;
  EXPECT_TRUE(Logged(LogType::Error, task._error));
  // Covers the work folder as well: the decompressed archive is removed along with the unfinished
  // file.
  EXPECT_TRUE(FilesBelow(data).empty());
}

TEST_F(ZipInterfaceTest, ListOrArchiveThatCannotBeLoadedEndsAtOnceAndLeavesBase) {
  Archive("a", {{"x.txt", "ax"}});
  struct Case {
    const char* name;
    const char* cfg;  // nullptr: no list at all
    const char* missing;
  } cases[] = {{"no list", nullptr, "upkInfo.cfg"}, {"listed archive missing", "/a.upkl\n/missing.upkl\n", "missing.upkl"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(pkg + "/upkInfo.cfg");
    if (c.cfg) tmp.Write("pkg/upkInfo.cfg", c.cfg);
    // Must survive both cases: base may be emptied only once the list and the archives named in it
    // have been loaded.
    tmp.Write("data/base/old.txt", "kept");
    completions = 0;
    log.clear();

    StartUnzip();
    RunToCompletion();

    EXPECT_FALSE(success);
    EXPECT_EQ(elapsed, 0);
    EXPECT_EQ(FilesBelow(data), (std::set<std::string>{"base/old.txt"}));
    EXPECT_EQ(ZipInterface::m_allPro, 0);  // no worker started
    EXPECT_TRUE(LoggedContaining(LogType::Error, c.missing));
  }
}

TEST_F(ZipInterfaceTest, EmptyListEmptiesBaseAndSucceedsAtOnce) {
  // A list of blank lines is a valid list without names, unlike a missing list, which fails and
  // leaves base alone.
  tmp.Write("pkg/upkInfo.cfg", "\n\n");
  tmp.Write("data/base/old.txt", "stale");
  StartUnzip();
  RunToCompletion();
  EXPECT_TRUE(success);
  EXPECT_TRUE(fs::is_directory(data + "/base"));
  EXPECT_TRUE(FilesBelow(data).empty());
  EXPECT_TRUE(Logged(LogType::Debug, "m_TreadList cout=0"));
  EXPECT_EQ(fractions, std::vector<float>{1.0f});
}

// Slashes are dropped wherever they stand, so "/a/b.upkl" becomes "ab.upkl" and a listed name
// cannot reach into a subfolder. Carriage returns go too, lines left empty name nothing, and the
// last line counts without a line break.
TEST(ZipInterfaceList, NamesFilesInThePackageRoot) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {"", {}},
      {"\n\n", {}},
      {"/a.upkl\n", {"a.upkl"}},
      {"/a.upkl\n\n/b.upkl", {"a.upkl", "b.upkl"}},
      {"/a/b.upkl\n", {"ab.upkl"}},
      {"/w.upkl\r\n", {"w.upkl"}},
      {"/\n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ZipInterface::ParseUpkInfo(c.text), c.names) << c.text;
}

TEST_F(ZipInterfaceTest, PackedPatchFoldersUnpackToTheSameTree) {
  tmp.Write("pkg/patch/ui/panel.txt", "panel");
  tmp.Write("pkg/patch/ui/panel.txt.meta", "editor only");
  tmp.Write("pkg/patch/lua/game/main.lua", "print('hi')");
  tmp.Write("pkg/patch/loose.txt", "not in a folder, not packed");
  tmp.Write("pkg/patch_upk/stale.upkl", "old");

  // This routine is given no callback, so its end is seen from the engine's routine count.
  host->StartRoutine(ZipInterface::StartZip(pkg));
  ASSERT_TRUE(FramesUntil([this] { return engine->routineCount() == 0; }));

  EXPECT_EQ(FilesBelow(pkg + "/patch_upk"), (std::set<std::string>{"lua.upkl", "ui.upkl", "upkInfo.cfg"}));
  EXPECT_EQ(tmp.Read("pkg/patch_upk/upkInfo.cfg"), "/lua.upkl\n/ui.upkl\n");
  for (const auto& [key, task] : ZipInterface::m_TreadList) {
    EXPECT_EQ(task->_state, ZipInterface::kFinished) << key;
    EXPECT_GT(task->_upkSize, 4);
  }
  EXPECT_TRUE(LoggedContaining(LogType::Info, "当前进度:4/4"));
  EXPECT_TRUE(Messages(LogType::Error).empty());

  // The packed output is used directly as a package root, which shows that the list written by
  // packing is one that unpacking can read.
  StartUnzip("file://" + pkg + "/patch_upk/");
  RunToCompletion();
  EXPECT_TRUE(success);
  EXPECT_EQ(FilesBelow(data + "/base"), (std::set<std::string>{"lua/game/main.lua", "ui/panel.txt"}));
  EXPECT_EQ(tmp.Read("data/base/lua/game/main.lua"), "print('hi')");
}

}  // namespace
