/*
 * Checks how a relative resource name becomes a URL or a file path on each tested platform, how
 * the patch list and the package list are parsed and loaded, and what the MD5 and drive helpers
 * return. Platform, folders and both lists are process-wide state, so tests set what they depend
 * on before asking for a path. InitLocalPaths runs as a routine: StartOnAndroid starts it, and
 * frames must then pass until its callback sets `completed`.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "patch/GlobalPath.h"
#include "patch/UtilMd5.h"
#include "support/EngineFixture.h"
#include "support/PlatformName.h"
#include "support/TempDir.h"
#include "support/ZipPackage.h"

using namespace Holmfast;
namespace Platform = engine::RuntimePlatform;
using testing_support::TempDir;

namespace {

struct UrlRow {
  int platform;
  std::string data, package, local;
};

// GoogleTest finds this by argument-dependent lookup and names the platform in failure messages;
// without it the row would be dumped as raw bytes.
void PrintTo(const UrlRow& row, std::ostream* os) { *os << testing_support::PlatformName(row.platform); }

class PlatformUrls : public ::testing::TestWithParam<UrlRow> {};

TEST_P(PlatformUrls, BuildsUrlsAndFilePaths) {
  const UrlRow& row = GetParam();
  engine::Application::SetPlatform(row.platform);
  // Three distinct folders let an expected string show which one was used: on Android the data
  // form begins with /data and the package form with /app.
  engine::Application::SetFolders("/app", "/data", "/app/SA");
  EXPECT_EQ(GlobalPath::GetPlatFormPath("a/b.bundle3d", true), row.data);
  EXPECT_EQ(GlobalPath::GetPlatFormPath("a/b.bundle3d", false), row.package);
  EXPECT_EQ(GlobalPath::GetLocalPlatFormPath("a/b.bundle3d"), row.local);
  // Desktop platforms ignore the lists and read the data-directory form.
  if (row.platform != Platform::Android && row.platform != Platform::IPhonePlayer) {
    EXPECT_EQ(GlobalPath::GetRelPath("a/b.bundle3d"), row.data);
  }
}

const std::string editorUrl = "file:////app/../../publish_res/patch/a/b.bundle3d";

// Only the two phone rows give different data and package URLs. The last argument turns each
// platform into a test name suffix, which must be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(
    EveryPlatform, PlatformUrls,
    ::testing::Values(
        UrlRow{Platform::WindowsPlayer, "file:///app/SA/a/b.bundle3d", "file:///app/SA/a/b.bundle3d", "/app/SA/a/b.bundle3d"},
        UrlRow{Platform::IPhonePlayer, "file:///data/a/b.bundle3d", "file:///app/Raw/a/b.bundle3d", "/data/a/b.bundle3d"},
        UrlRow{Platform::Android, "file:///data/a/b.bundle3d", "jar:file:///app!/assets/a/b.bundle3d", "/data/a/b.bundle3d"},
        UrlRow{Platform::WindowsEditor, editorUrl, editorUrl, "/app/../../publish_res/patch/a/b.bundle3d"},
        UrlRow{Platform::OSXEditor, editorUrl, editorUrl, "/data/a/b.bundle3d"},
        UrlRow{Platform::LinuxPlayer, editorUrl, editorUrl, "/data/a/b.bundle3d"}),
    [](const auto& info) { return testing_support::PlatformName(info.param.platform); });

TEST(GlobalPathLists, PatchedNamesComeFromTheDataDirectoryOnPhones) {
  engine::Application::SetPlatform(Platform::Android);
  engine::Application::SetFolders("/pkg.apk", "/data", "");
  // Assigning through the returned reference replaces the shared list. GetRelPath gives a listed
  // name its data-directory URL and other names the package URL, so a/b and a/c part here.
  GlobalPath::localPaths() = {"a/b.bundle3d"};
  EXPECT_EQ(GlobalPath::GetRelPath("a/b.bundle3d"), "file:///data/a/b.bundle3d");
  EXPECT_EQ(GlobalPath::GetRelPath("a/c.bundle3d"), "jar:file:///pkg.apk!/assets/a/c.bundle3d");
  EXPECT_EQ(GlobalPath::GetRelPath("A/B.bundle3d"), "jar:file:///pkg.apk!/assets/A/B.bundle3d")
      << "names are compared case-sensitively";
}

// The stored map holds name and MD5 only, so the third field has to be present but has nothing to
// match. Two or four fields are refused even when name and MD5 agree.
TEST(GlobalPathLists, PackageExistsNeedsExactlyThreeFieldsAndTheSameMd5) {
  GlobalPath::packageMd5Infos() = {{"lua/lua.bundle3d", "0123abcd"}};
  struct Case {
    std::string line;
    bool exists;
  };
  for (const Case& c : std::vector<Case>{{"lua/lua.bundle3d\t0123abcd\t12", true},
                                         {"lua/lua.bundle3d\t0123abcd", false},
                                         {"lua/lua.bundle3d\t0123abcd\t12\textra", false},
                                         {"lua/lua.bundle3d\t0123ABCD\t12", false},
                                         {"lua/other.bundle3d\t0123abcd\t12", false},
                                         {"", false}})
    EXPECT_EQ(GlobalPath::PackageExists(c.line), c.exists) << c.line;
}

TEST(GlobalPathLists, ParsesBothListFormats) {
  // The name runs to the first tab, or is the whole line when there is none; blank lines give no
  // entry.
  EXPECT_EQ(GlobalPath::ParsePatchList("a.txt\tx\ty\n\nno-tab-line\nb.txt\t1\n"),
            (std::vector<std::string>{"a.txt", "no-tab-line", "b.txt"}));
  // Parsing is content with name and MD5, as b.txt shows, while PackageExists insists on a third
  // field.
  auto infos = GlobalPath::ParsePackageList("a.txt\tm1\t3\nb.txt\tm2\n\n");
  EXPECT_EQ(infos.size(), 2u);
  EXPECT_EQ(infos["a.txt"], "m1");
  EXPECT_EQ(infos["b.txt"], "m2");
}

struct Runner : engine::Component {};

class InitLocalPathsTest : public testing_support::EngineFixture {
 protected:
  TempDir dir;
  Runner* runner = engine::GameObject::Create("runner")->AddComponent<Runner>();
  bool completed = false;

  // Tests write the lists first, since the routine looks for the patch list in the data folder and
  // the package list inside game.apk.
  void StartOnAndroid() {
    engine::Application::SetPlatform(Platform::Android);
    engine::Application::SetFolders(dir / "game.apk", dir / "data", "");
    // The callback captures the fixture, so it has to run while the test is still alive;
    // FramesUntil waits for that.
    runner->StartRoutine(GlobalPath::InitLocalPaths([this] { completed = true; }));
    EXPECT_FALSE(completed) << "never within the call that starts the routine";
  }
};

TEST_F(InitLocalPathsTest, ReadsThePatchListAndThePackageListOutOfTheZip) {
  dir.Write("data/patchMd5.lua", "lua/lua_ui.bundle3d\tabc\t10\n\nnotab\n");
  testing_support::WriteZip(dir / "game.apk", {{"assets/addPatchMd5.lua", "lua/lua.bundle3d\tm1\t5\nv.json\tm2\t1\n"}});
  // A leftover entry shows that loading replaces the list instead of adding to it.
  GlobalPath::localPaths() = {"stale"};
  StartOnAndroid();
  EXPECT_TRUE(FramesUntil([&] { return completed; }));
  EXPECT_EQ(GlobalPath::localPaths(), (std::vector<std::string>{"lua/lua_ui.bundle3d", "notab"}));
  EXPECT_EQ(GlobalPath::packageMd5Infos().at("lua/lua.bundle3d"), "m1");
  EXPECT_TRUE(GlobalPath::PackageExists("v.json\tm2\t1"));
  EXPECT_EQ(GlobalPath::GetRelPath("lua/lua_ui.bundle3d"), "file://" + dir.path() + "/data/lua/lua_ui.bundle3d");
}

TEST_F(InitLocalPathsTest, MissingListsLeaveBothEmptyAndStillComplete) {
  // The zip is valid but lacks the package list, and no patch list was written either. Both
  // absences count as empty lists, and the missing entry is logged as Info.
  testing_support::WriteZip(dir / "game.apk", {{"assets/other.txt", "x"}});
  GlobalPath::packageMd5Infos() = {{"stale", "x"}};
  StartOnAndroid();
  EXPECT_TRUE(FramesUntil([&] { return completed; }));
  EXPECT_TRUE(GlobalPath::localPaths().empty());
  EXPECT_TRUE(GlobalPath::packageMd5Infos().empty());
  EXPECT_TRUE(LoggedContaining(engine::LogType::Info, "addPatchMd5.lua: no such entry"));
}

TEST(UtilMd5, HashesTextBytesAndFiles) {
  EXPECT_EQ(Util::md5(std::string()), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Util::md5(std::string("abc")), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Util::md5(std::string("中文")), "a7bac2239fcdcb3a067903d8077c4a07") << "UTF-8 bytes";
  std::vector<std::uint8_t> bytes{'a', 'b', 'c'};
  EXPECT_EQ(Util::md5(bytes), "900150983cd24fb0d6963f7d28e17f72");
  TempDir dir;
  dir.Write("f.bin", "abc");
  // Starting at -1 shows that length is written on success (3) and also on failure (0), where the
  // hash is the empty string.
  std::int64_t length = -1;
  EXPECT_EQ(Util::md5file(dir / "f.bin", length), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(length, 3);
  EXPECT_EQ(Util::md5file(dir / "none.bin", length), "");
  EXPECT_EQ(length, 0);
}

TEST(GlobalPathDrives, DescribesEachMountedDrive) {
  std::string info = GlobalPath::GetDrivesInfo();
  if (info.empty()) GTEST_SKIP() << "no block devices are mounted here";
  EXPECT_NE(info.find("磁盘分区号："), std::string::npos);
  EXPECT_NE(info.find("\t\n磁盘空余容量："), std::string::npos);
}

}  // namespace
