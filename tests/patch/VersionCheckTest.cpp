/*
 * Runs the start-up version check and the restore routine on real files in a temporary directory,
 * then compares the record in memory, the files, the log and the loading screen with what is
 * expected. A test writes the package zip and, where it wants one, a data copy of version.json,
 * then calls Check() or Restore(), which step frames until the engine counts no routine. The
 * completion callback is only counted, so a count of 0 tells a run that ended with an error from
 * one that finished. The record in force is a process-wide pointer: the fixture clears it first,
 * and a loop in which a pass sets it must clear it again.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "patch/UtilFiles.h"
#include "patch/VersionCfg.h"
#include "patch/VersionCheck.h"
#include "startup/GameManager.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "support/ZipPackage.h"
#include "ui/TouchLoading.h"
#include "uikit/UISprite.h"
#include "uikit/text/UILabel.h"

namespace {

namespace fs = std::filesystem;
using engine::LogType;
using Holmfast::GameManager;
using Holmfast::VersionCfg;
using testing_support::EngineFixture;
using testing_support::TempDir;

// The channel name marks where a record came from. Two records with equal versions still differ in
// it, so comparing whole records shows whether the package or the data copy won.
VersionCfg::Config Record(const std::string& version, const std::string& soft, const std::string& channel) {
  VersionCfg::Config cfg;
  cfg.version = version;
  cfg.soft_version = soft;
  cfg.chanel_name = channel;
  return cfg;
}

// An Android phone: the package is a real zip at <tmp>/game.apk, the data
// directory is <tmp>/data/, and a loading screen shows the cues.
class PhoneClient : public EngineFixture {
 protected:
  // Runs before each test body, so platform, folders and loading screen are in place before a
  // routine starts. The data directory has to exist by then, because DataEntries() iterates over
  // it and the iterator throws on a missing folder.
  PhoneClient() {
    // The record in force is still the process's, not the client's.
    Holmfast::currentVersionCfg() = nullptr;
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    engine::Application::SetFolders(tmp / "game.apk", tmp / "data", "");
    fs::create_directories(tmp / "data");
    runner = engine::GameObject::Create("GameManager")->AddComponent<engine::Component>();
    BuildLoadingScreen();
  }

  // The package, with its copy of "version.json" (none: the entry is missing).
  void Package(const std::optional<std::string>& versionJson) {
    // The bundle entry is there in both cases, so a package without version.json is still a zip
    // with content. An empty string is not the same as no value: it stores an entry of zero bytes.
    std::map<std::string, std::string> entries = {{"assets/lua/lua.bundle3d", "bundle"}};
    if (versionJson) entries["assets/version.json"] = *versionJson;
    testing_support::WriteZip(tmp / "game.apk", entries);
  }
  // The line break belongs to the file format the tests compare: the data copy is expected to end
  // up as ToJsonLine() plus "\n", byte for byte.
  void Package(const VersionCfg::Config& cfg) { Package(cfg.ToJsonLine() + "\n"); }
  void DataCopy(const std::string& text) { tmp.Write("data/version.json", text); }
  void DataCopy(const VersionCfg::Config& cfg) { DataCopy(cfg.ToJsonLine() + "\n"); }

  // Waits for the engine's whole routine count to reach 0, not for this routine alone, so another
  // endless routine would hold it up.
  void Run(engine::Routine routine) {
    runner->StartRoutine(std::move(routine));
    FramesUntil([&] { return engine->routineCount() == 0; });
  }
  // The counter adds up over calls and is shared with Restore(). A loop that expects exactly 1 in
  // each pass must set it to 0 first.
  void Check() {
    Run(Holmfast::CheckVersion_MobilePlatform([this] { ++completions; }));
  }
  void Restore() {
    Run(Holmfast::ReloadOrlClientVersion([this] { ++completions; }));
  }

  // Every path below the data directory, relative to it.
  std::set<std::string> DataEntries() const {
    // Folders are listed as well as files, so a folder that was emptied but not removed shows up
    // in a comparison.
    std::set<std::string> entries;
    for (auto& entry : fs::recursive_directory_iterator(tmp / "data"))
      entries.insert(fs::relative(entry.path(), tmp / "data").string());
    return entries;
  }

  // A data directory as a client leaves it after patches and some play.
  void FillDataDirectory() {
    tmp.Write("data/patchMd5.lua", "lua/lua.bundle3d\tabc\n");
    // Carries the cache's word in its name but is a file, so it must go: the word spares folders
    // only.
    tmp.Write("data/clientcatch.txt", "a file, not the cache");
    tmp.Write("data/lua/lua.bundle3d", "patched bundle");
    // Here the word stands one level too deep. The direct subfolder is "patch", which goes with
    // everything in it.
    tmp.Write("data/patch/clientcatch/inner.json", "below a patch folder");
    tmp.Write("data/clientcatch/main.json", "{\"resolution\":1}");
    // This folder and the next have the word at the start and at the end of a longer name; both
    // must survive, so the rule is "contains", not "equals".
    tmp.Write("data/clientcatch_old/main.json", "{}");
    tmp.Write("data/old-clientcatch/x", "");
  }
  // version.json is listed although FillDataDirectory() writes none: the check puts it there after
  // clearing.
  const std::set<std::string> clearedDataDirectory = {
      "clientcatch",   "clientcatch/main.json", "clientcatch_old", "clientcatch_old/main.json",
      "old-clientcatch", "old-clientcatch/x",   "version.json"};

  std::string Cue() const { return cue->text(); }

  TempDir tmp;
  engine::Component* runner = nullptr;
  int completions = 0;
  // These three pointers are set by BuildLoadingScreen() and are not owned by the fixture, which
  // deletes none of them.
  uikit::UILabel* cue = nullptr;
  uikit::UISprite* bar = nullptr;
  uikit::UILabel* percent = nullptr;

 private:
  void BuildLoadingScreen() {
    engine::GameObject* screen = engine::GameObject::Create("loading");
    // The screen is switched off while components are added and the three fields are wired, so
    // TouchLoading has its labels and bar by the time it becomes active.
    screen->SetActive(false);
    cue = screen->AddComponent<uikit::UILabel>();
    bar = screen->AddComponent<uikit::UISprite>();
    percent = engine::GameObject::Create("percent")->AddComponent<uikit::UILabel>();
    auto* loading = screen->AddComponent<Holmfast::TouchLoading>();
    loading->m_text = cue;
    loading->m_progress = bar;
    loading->m_progress_text = percent;
    screen->SetActive(true);
    // Connects the version check to the screen. The Cue(), bar and percent expectations depend on
    // it.
    Holmfast::SetVersionCheckObserver(&Holmfast::GameManager::ShowOnLoadingIndicator);
  }
};

// The data directory holds patches but no version.json, which is what makes this a first start
// after an installation: there is nothing to compare, so the package record is taken.
TEST_F(PhoneClient, VersionCheckAfterInstallationClearsTheDataDirectoryButTheCache) {
  const VersionCfg::Config package = Record("1.0.2", "3", "package");
  Package(package);
  FillDataDirectory();

  Check();

  EXPECT_EQ(completions, 1);
  ASSERT_TRUE(Holmfast::currentVersionCfg());
  EXPECT_EQ(Holmfast::currentVersionCfg()->config(), package);
  EXPECT_EQ(DataEntries(), clearedDataDirectory)
      << "direct subfolders with \"clientcatch\" in their path survive; files and other folders go";
  EXPECT_EQ(tmp.Read("data/version.json"), package.ToJsonLine() + "\n");
  EXPECT_EQ(Cue(), "Verify local version");

  const std::string apk = tmp / "game.apk";
  // The first path is a plain file URL. The second addresses an entry inside the zip: what follows
  // "!/" is the entry name, the same "assets/version.json" that Package() writes.
  EXPECT_TRUE(Logged(LogType::Info, "dataVsPath=file://" + (tmp / "data") + "/version.json"));
  EXPECT_TRUE(Logged(LogType::Info, "jar_ipaVsPath=jar:file://" + apk + "!/assets/version.json"));
  EXPECT_TRUE(Logged(LogType::Info, "jar_ipaVersion=" + package.ToJsonLine() + "\n"));
  EXPECT_TRUE(Messages(LogType::Error).empty());
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores, as GoogleTest demands.
struct Decision {
  std::string name;
  std::string dataVersion, dataSoft, packageVersion, packageSoft;
  bool packageWins;
};

// GoogleTest finds this through the namespace of Decision, so the two must stay together. Without
// it a failing case would be printed as raw bytes.
void PrintTo(const Decision& d, std::ostream* out) {
  *out << "data " << d.dataVersion << "/" << d.dataSoft << ", package " << d.packageVersion << "/" << d.packageSoft;
}

class VersionCheckDecision : public PhoneClient, public ::testing::WithParamInterface<Decision> {};

TEST_P(VersionCheckDecision, ThePackageWinsOnlyOverALowerDataCopy) {
  const Decision& d = GetParam();
  const VersionCfg::Config package = Record(d.packageVersion, d.packageSoft, "package");
  const VersionCfg::Config data = Record(d.dataVersion, d.dataSoft, "data");
  Package(package);
  DataCopy(data);
  // A stand-alone marker for patches: it is neither cache nor version record, so whether it still
  // exists tells if the data directory was cleared.
  tmp.Write("data/lua/lua.bundle3d", "patched bundle");

  Check();

  EXPECT_EQ(completions, 1);
  ASSERT_TRUE(Holmfast::currentVersionCfg());
  const VersionCfg::Config& winner = d.packageWins ? package : data;
  EXPECT_EQ(Holmfast::currentVersionCfg()->config(), winner);
  EXPECT_EQ(tmp.Read("data/version.json"), winner.ToJsonLine() + "\n");
  EXPECT_EQ(fs::exists(tmp / "data/lua/lua.bundle3d"), !d.packageWins)
      << "patches go exactly when the package wins";
}

// The data copy stays only if neither of its two numbers is lower than the package's. Data 1.0.5/2
// loses to package 1.0.2/3 because 2 < 3, although 1.0.5 is the higher version; 1.0.1/10 loses
// because 1.0.1 < 1.0.2. The cases with a 10 would turn out the other way if compared as text,
// where "10" sorts before "9".
INSTANTIATE_TEST_SUITE_P(
    PhoneCheck, VersionCheckDecision,
    ::testing::Values(Decision{"HigherDataVersionStays", "1.0.5", "3", "1.0.2", "3", false},
                      Decision{"LowerSoftVersionLoses", "1.0.5", "2", "1.0.2", "3", true},
                      Decision{"LowerVersionLosesWhateverItsSoftVersion", "1.0.1", "9", "1.0.2", "3", true},
                      Decision{"EqualRecordsKeepTheData", "1.0.2", "3", "1.0.2", "3", false},
                      Decision{"VersionsCompareAsNumbers", "1.0.10", "3", "1.0.9", "3", false},
                      Decision{"SoftVersionsCompareAsNumbers", "1.0.2", "10", "1.0.2", "9", false},
                      Decision{"HigherSoftVersionWithLowerVersionStillLoses", "1.0.1", "10", "1.0.2", "3", true}),
    [](const auto& info) { return info.param.name; });

TEST_F(PhoneClient, VersionCheckStopsWhenThePackageCopyCannotBeRead) {
  struct Case {
    std::string name;
    std::function<void()> package;
  };
  // Each case changes the package by a call made inside the loop, since the last one removes the
  // file that the one before it wrote.
  const std::vector<Case> cases = {
      {"no version.json in the package", [&] { Package(std::nullopt); }},
      {"an empty version.json", [&] { Package(std::string()); }},
      {"no package file", [&] { fs::remove(tmp / "game.apk"); }},
  };
  for (const Case& c : cases) {
    c.package();
    DataCopy(Record("1.0.0", "1", "data"));
    tmp.Write("data/lua/lua.bundle3d", "patched bundle");
    // Cleared in each pass, or the message of an earlier case would satisfy the expectation below.
    log.clear();

    Check();

    EXPECT_EQ(completions, 0) << c.name;
    EXPECT_FALSE(Holmfast::currentVersionCfg()) << c.name;
    EXPECT_TRUE(Logged(LogType::Error, "基础版本信息读取失败.")) << c.name;
    EXPECT_EQ(Cue(), "Client version information read failed") << c.name;
    // The bar ends full on failure too, so a full bar does not mean that the check succeeded.
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f) << c.name;
    EXPECT_EQ(percent->text(), "100%") << c.name;
    EXPECT_TRUE(fs::exists(tmp / "data/lua/lua.bundle3d")) << c.name << ": nothing is deleted";
    EXPECT_EQ(tmp.Read("data/version.json"), Record("1.0.0", "1", "data").ToJsonLine() + "\n") << c.name;
  }
}

// A damaged data copy must not stop the client at every start: it counts as
// absent, so the package wins and the data copy is written anew.
TEST_F(PhoneClient, VersionCheckTreatsABrokenDataCopyAsAbsent) {
  const VersionCfg::Config package = Record("1.0.2", "3", "package");
  Package(package);
  // Covers broken JSON, a wrong type, a wrong top-level value and version parts that are not
  // numbers. The last two name versions above the package's 1.0.2, so a lenient reader would let
  // the data copy win and the test would notice.
  for (const std::string broken : {"{\"version\":\"1.0.9\"", "not json", "{\"version\":9}", "[]",
                                   "{\"version\":\"1..9\"}", "{\"version\":\"2.0.x\"}",
                                   "{\"version\":\"2.0.0\",\"soft_version\":\"beta\"}"}) {
    DataCopy(broken);
    tmp.Write("data/lua/lua.bundle3d", "patched bundle");
    log.clear();
    completions = 0;

    Check();

    EXPECT_EQ(completions, 1) << broken;
    ASSERT_TRUE(Holmfast::currentVersionCfg()) << broken;
    EXPECT_EQ(Holmfast::currentVersionCfg()->config(), package) << broken;
    EXPECT_EQ(tmp.Read("data/version.json"), package.ToJsonLine() + "\n") << broken;
    EXPECT_FALSE(fs::exists(tmp / "data/lua/lua.bundle3d")) << broken;
    EXPECT_TRUE(LoggedContaining(LogType::Error, "Local version information is unreadable")) << broken;
    // Back to null, so the next pass cannot pass its check on the record this one left.
    Holmfast::currentVersionCfg() = nullptr;
  }
}

// The package copy is the installation itself: when it is broken the check
// ends with the error, without completion, and deletes nothing.
TEST_F(PhoneClient, VersionCheckFailsOnABrokenPackageCopy) {
  for (const std::string broken : {"{\"version\":", "{\"version\":\"1.x.0\"}", "{\"soft_version\":\"x\"}"}) {
    Package(broken);
    DataCopy(Record("1.0.0", "1", "data"));
    tmp.Write("data/lua/lua.bundle3d", "patched bundle");
    log.clear();

    Check();

    EXPECT_EQ(completions, 0) << broken;
    EXPECT_FALSE(Holmfast::currentVersionCfg()) << broken;
    // A package copy that is there but malformed ends in a logged exception, while one that is
    // missing or empty gives an ordinary error message.
    EXPECT_FALSE(Messages(LogType::Exception).empty()) << broken;
    EXPECT_TRUE(fs::exists(tmp / "data/lua/lua.bundle3d")) << broken;
  }
}

// The data copy's 1.4.0 is higher than the package's 1.0.2, so the version check would keep it; a
// restore does not compare. Its clearing is different as well: the exact folder "clientcatch"
// goes, while "clientcatch_old" and the patches stay.
TEST_F(PhoneClient, RestorePutsThePackageRecordBackAndDeletesOnlyTheCache) {
  const VersionCfg::Config package = Record("1.0.2", "3", "package");
  Package(package);
  DataCopy(Record("1.4.0", "3", "patched"));
  Holmfast::currentVersionCfg() = std::make_shared<VersionCfg>(Record("1.4.0", "3", "patched"));
  tmp.Write("data/clientcatch/main.json", "{\"resolution\":1}");
  tmp.Write("data/clientcatch_old/main.json", "{}");
  tmp.Write("data/lua/lua.bundle3d", "patched bundle");
  tmp.Write("data/patchMd5.lua", "lua/lua.bundle3d\tabc\n");

  Restore();

  EXPECT_EQ(completions, 1);
  ASSERT_TRUE(Holmfast::currentVersionCfg());
  EXPECT_EQ(Holmfast::currentVersionCfg()->config(), package);
  EXPECT_EQ(tmp.Read("data/version.json"), package.ToJsonLine() + "\n");
  EXPECT_EQ(DataEntries(), (std::set<std::string>{"clientcatch_old", "clientcatch_old/main.json", "lua",
                                                  "lua/lua.bundle3d", "patchMd5.lua", "version.json"}));
  EXPECT_EQ(Cue(), "Start restoring the client to the original version");
  EXPECT_TRUE(Logged(LogType::Info, "jar_ipaVsPath=jar:file://" + (tmp / "game.apk") + "!/assets/version.json"));
}

TEST_F(PhoneClient, RestoreWithoutAReadablePackageCopyChangesNothing) {
  Package(std::nullopt);
  DataCopy(Record("1.4.0", "3", "patched"));
  // Kept to compare pointers below: a new record with the same content would count as a change.
  auto inForce = std::make_shared<VersionCfg>(Record("1.4.0", "3", "patched"));
  Holmfast::currentVersionCfg() = inForce;
  tmp.Write("data/clientcatch/main.json", "{\"resolution\":1}");

  Restore();

  EXPECT_EQ(completions, 0) << "no restart";
  EXPECT_EQ(Holmfast::currentVersionCfg(), inForce);
  EXPECT_TRUE(fs::exists(tmp / "data/clientcatch/main.json"));
  EXPECT_EQ(tmp.Read("data/version.json"), Record("1.4.0", "3", "patched").ToJsonLine() + "\n");
  EXPECT_EQ(Cue(), "Client version information read failed");
  EXPECT_TRUE(Logged(LogType::Error, "基础版本信息读取失败."));
}

TEST(VersionCheckClearing, AnEmptyPathDeletesNothing) {
  TempDir tmp;
  tmp.Write("work/keep.txt", "x");
  tmp.Write("work/folder/keep.txt", "x");
  const fs::path before = fs::current_path();
  // An empty path must not be taken as the working directory.
  fs::current_path(tmp / "work");
  std::vector<std::string> errors;
  // The listener holds a reference to the local vector, so it has to be removed before this test
  // returns.
  int listener = engine::Log::AddListener([&](LogType type, std::string_view message) {
    if (type == LogType::Error) errors.emplace_back(message);
  });
  Holmfast::Util::deleteTmpFiles("");
  engine::Log::RemoveListener(listener);
  // The working directory belongs to the whole process and must not stay inside a folder that goes
  // away with tmp.
  fs::current_path(before);

  EXPECT_TRUE(fs::exists(tmp / "work/keep.txt"));
  EXPECT_TRUE(fs::exists(tmp / "work/folder/keep.txt"));
  EXPECT_EQ(errors, std::vector<std::string>{"deleteTmpFiles: empty path, nothing deleted"});
}

}  // namespace
