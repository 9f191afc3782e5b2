/*
 * Checks which folders the host code derives from the platform and the engine's three base
 * folders. A table gives the expected data and content folder for each platform, and the smaller
 * tests cover the debug folder, the iOS lookup and the Lua folders. Platform and folders must be
 * set before the first path is asked for, because the derived folders are cached per client.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "host/AppConst.h"
#include "host/UtilPlatform.h"
#include "patch/GlobalPath.h"
#include "support/ClientFixture.h"
#include "support/PlatformName.h"
#include "support/TempDir.h"

using namespace Holmfast;
namespace Platform = engine::RuntimePlatform;

namespace {

// One platform with its expected answers. An empty dataPath is a real expectation: OSXPlayer and
// LinuxPlayer have no data folder here.
struct Row {
  int platform;
  bool research;
  std::string dataPath;
  std::string contentPath;
};

// googletest finds this by its name and argument type, and then failure messages show the
// platform's name in place of the raw bytes of the row.
void PrintTo(const Row& row, std::ostream* os) { *os << testing_support::PlatformName(row.platform); }

// The three folders have no common prefix beyond the root, except that the streaming folder lies
// in the data folder, so a result shows which one it was built from.
void UseFolders(int platform) {
  engine::Application::SetPlatform(platform);
  engine::Application::SetFolders("/app/Data", "/Users/a/Co/Game", "/app/Data/StreamingAssets");
}

// Each case is a fresh client, so the cached folders start empty.
class DirectoryTable : public testing_support::ClientFixture, public ::testing::WithParamInterface<Row> {};

TEST_P(DirectoryTable, FoldersFollowThePlatform) {
  const Row& row = GetParam();
  UseFolders(row.platform);
  EXPECT_EQ(Util::ApplicationPlatform(), row.platform);
  EXPECT_EQ(Util::IsResearchPlatform(), row.research);
  EXPECT_EQ(Util::IsIos(), row.platform == Platform::IPhonePlayer);
  EXPECT_EQ(Util::IsAndroid(), row.platform == Platform::Android);
  EXPECT_EQ(Util::DataPath(), row.dataPath);
  EXPECT_EQ(Util::AppContentPath(), row.contentPath);
  // The same for all rows. The ".." parts are left in the text and not resolved, so the comparison
  // is with the literal path.
  EXPECT_EQ(Util::PackagePath(), "/app/Data/../../publish_res");
  EXPECT_EQ(Util::LuaConfigPath(), "/app/Data/Holmfast/Lua/config/");
  EXPECT_EQ(AppConst::FrameworkRoot(), "/app/Data/Holmfast");
}

// The content folder of the platforms that read neither from the package nor from the data folder:
// both editors, OSXPlayer and LinuxPlayer.
const std::string publishPatch = "/app/Data/../../publish_res/patch/";

// OSXEditor replaces the last part of the persistent folder, so "/Users/a/Co/Game" becomes
// "/Users/a/Co/holmfast/". Android uses the persistent folder for both data and content. The last
// argument names each case after its platform, and those names must be unique.
INSTANTIATE_TEST_SUITE_P(
    EveryPlatform, DirectoryTable,
    ::testing::Values(Row{Platform::OSXEditor, true, "/Users/a/Co/holmfast/", publishPatch},
                      Row{Platform::OSXPlayer, true, "", publishPatch},
                      Row{Platform::WindowsPlayer, true, "/Users/a/Co/Game/", "/app/Data/StreamingAssets/"},
                      Row{Platform::WindowsEditor, true, "/Users/a/Co/Game/", publishPatch},
                      Row{Platform::IPhonePlayer, false, "/Users/a/Co/Game/", "/app/Data/Raw/"},
                      Row{Platform::Android, false, "/Users/a/Co/Game/", "/Users/a/Co/Game/"},
                      Row{Platform::LinuxPlayer, false, "", publishPatch}),
    [](const auto& info) { return testing_support::PlatformName(info.param.platform); });

using DoLuaToolFilePath = testing_support::ClientFixture;

TEST_F(DoLuaToolFilePath, EditorsUseTheDebugFolderOthersAUrl) {
  UseFolders(Platform::WindowsEditor);
  EXPECT_EQ(Util::doLuaToolFilePath(), "/app/Data/debug_file/");
}

TEST_F(DoLuaToolFilePath, AndroidUsesThePackageUrl) {
  UseFolders(Platform::Android);
  // The third slash after "file:" is the start of "/app/Data"; the part after "!" is the path
  // inside the package.
  EXPECT_EQ(Util::doLuaToolFilePath(), "jar:file:///app/Data!/assets/debug_file/");
}

using GetFullPathForIos = testing_support::ClientFixture;

TEST_F(GetFullPathForIos, PrefersThePatchedFile) {
  testing_support::TempDir dir;
  engine::Application::SetPlatform(Platform::IPhonePlayer);
  engine::Application::SetFolders(dir / "app", dir / "data", dir / "app/StreamingAssets");
  // Only this file exists. The result is the folder to read from and not the full path, and
  // "plain.txt" gets the Raw folder although no such file is there either.
  dir.Write("data/patched.txt", "x");
  EXPECT_EQ(Util::getFullPathForIos("patched.txt"), dir / "data/");
  EXPECT_EQ(Util::getFullPathForIos("plain.txt"), dir / "app/Raw/");
}

using LuaConstFolders = testing_support::ClientFixture;

TEST_F(LuaConstFolders, FoldersDeriveFromTheEngineFolders) {
  // Set before LuaConst::Get(), which derives its folders from these. On Android osDir goes
  // between the persistent folder and "Lua".
  UseFolders(Platform::Android);
  const LuaConst& c = LuaConst::Get();
  EXPECT_EQ(c.luaDir, "/app/Data/Holmfast/Lua");
  EXPECT_EQ(c.osDir, "Android");
  EXPECT_EQ(c.luaResDir, "/Users/a/Co/Game/Android/Lua");
  EXPECT_EQ(c.zbsDir, "/Users/a/Co/Game/Android/Lua/mobdebug/");
  EXPECT_TRUE(c.openLuaSocket);
  EXPECT_FALSE(c.openLuaDebugger);
}

}  // namespace
