/*
 * Checks where Resources::Load gets the built-in bundle and how long it keeps it. Each test points
 * Application at a temporary folder, puts a bundle there or leaves it out, then loads by name. The
 * bundle is static state shared by the tests, so the order matters: platform and paths first, then
 * the first Load, and a reset before a changed file is seen.
 */
#include "engine/assets/Resources.h"

#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Application.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "support/ZipPackage.h"

using namespace engine;
using testing_support::EngineFixture;
using testing_support::TempDir;

namespace {

// The iterator range keeps the bundle's zero bytes, which a C string would cut off.
std::string BuiltIn(const std::string& logo) {
  auto bytes = AssetBundle::Serialize("resources.bundle3d", {{"logo", {AssetKind::Text, {logo.begin(), logo.end()}}}});
  return std::string(bytes.begin(), bytes.end());
}

// A null asset and one of another type both give "(none)", so a failed load shows up as a text
// mismatch, not a crash.
std::string TextOf(const std::shared_ptr<Object>& asset) {
  auto text = std::dynamic_pointer_cast<TextAsset>(asset);
  return text ? text->text() : "(none)";
}

class ResourcesTest : public EngineFixture {
 protected:
  // Without this reset the next test would still load from this one's bundle.
  ~ResourcesTest() override { Resources::SetBuiltIn(nullptr); }
  void UsePlatform(int platform, const std::string& dataPath) {
    Application::SetPlatform(platform);
    Application::SetFolders(dataPath, dir / "persistent", dir / "streaming");
  }
  TempDir dir;
};

TEST_F(ResourcesTest, BuiltInBundleOfTheDataFolderIsReadOnFirstUse) {
  UsePlatform(RuntimePlatform::LinuxPlayer, dir / "app");
  dir.Write("app/resources.bundle3d", BuiltIn("desktop"));
  auto logo = Resources::Load("resources/logo");
  EXPECT_EQ(TextOf(logo), "desktop");
  EXPECT_EQ(Resources::Load("Logo"), logo) << "by its name alone too, and the same object";
  EXPECT_EQ(Resources::Load("resources/none"), nullptr);

  dir.Write("app/resources.bundle3d", BuiltIn("changed"));
  EXPECT_EQ(TextOf(Resources::Load("resources/logo")), "desktop") << "read once";
  Resources::SetBuiltIn(nullptr);
  EXPECT_EQ(TextOf(Resources::Load("resources/logo")), "changed") << "read again after a reset";
}

TEST_F(ResourcesTest, OnAndroidTheBuiltInBundleIsAnEntryOfThePackage) {
  const std::string package = dir / "game.apk";
  testing_support::WriteZip(package, {{"assets/resources.bundle3d", BuiltIn("android")}});
  // Here the data path is the package file itself, not a folder.
  UsePlatform(RuntimePlatform::Android, package);
  EXPECT_EQ(TextOf(Resources::Load("resources/logo")), "android");
}

TEST_F(ResourcesTest, WithoutBuiltInBundleNothingLoads) {
  UsePlatform(RuntimePlatform::LinuxPlayer, dir / "app");
  EXPECT_EQ(Resources::Load("resources/logo"), nullptr);
  EXPECT_TRUE(LoggedContaining(LogType::Warning, "no built-in resources"));
  // Emptied so that the check below sees only what the second Load logs.
  log.clear();
  EXPECT_EQ(Resources::Load("resources/logo"), nullptr);
  EXPECT_TRUE(log.empty()) << "the missing bundle is looked for once";

  // A bundle set by hand replaces the remembered miss, with no file on disk.
  Resources::SetBuiltIn(std::make_shared<AssetBundle>(
      "resources.bundle3d", AssetBundle::Entries{{"logo", {AssetKind::Text, {'s', 'e', 't'}}}}));
  EXPECT_EQ(TextOf(Resources::Load("resources/logo")), "set");
}

}  // namespace
