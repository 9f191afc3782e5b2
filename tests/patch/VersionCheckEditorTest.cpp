#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "host/AppConst.h"
#include "patch/BuildVersionCfg.h"
#include "patch/VersionCfg.h"
#include "patch/VersionCheck.h"
#include "startup/GameManager.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

namespace Platform = engine::RuntimePlatform;
using engine::LogType;
using Holmfast::AppConst;
using Holmfast::BuildVersionCfg;
using Holmfast::GameManager;
using Holmfast::VersionCfg;
using testing_support::EngineFixture;
using testing_support::TempDir;

// The Windows editor: the application data folder is the project's asset
// folder, which holds "BuildWindowCfg.json".
class EditorClient : public EngineFixture {
 protected:
  EditorClient() {
    engine::Application::SetPlatform(Platform::WindowsEditor);
    engine::Application::SetFolders(tmp / "Assets", tmp / "persistent", tmp / "Assets/StreamingAssets");
    AppConst::Settings().TestExtranet = true;
    AppConst::Settings().TestExtranetChannelId = 5;
  }

  // Gives almost each member its own value, so that a mix-up between members shows. Channel 5
  // yields platform 50, soft version "6" and server channel 500. The version "9.9.9" is there to
  // be noticed if it is taken by mistake.
  static BuildVersionCfg::BuildVersionConfig Entry(std::int32_t channel, const std::string& name) {
    BuildVersionCfg::BuildVersionConfig entry;
    entry.version = "9.9.9";
    entry.package_name = "com.example." + name;
    entry.platform_type = channel * 10;
    entry.channel_id = channel;
    entry.chanel_name = name;
    entry.soft_version = std::to_string(channel + 1);
    entry.bugly_appid = "bugly-" + name;
    entry.jpush_app_key = "jpush-" + name;
    entry.server_info_url = "http://127.0.0.1/" + name;
    entry.server_info_channel = channel * 100;
    return entry;
  }

  void BuildWindowCfg(const std::vector<BuildVersionCfg::BuildVersionConfig>& entries) {
    BuildVersionCfg build;
    build.config() = BuildVersionCfg::Config{"2.3.4", entries};
    // The version record belongs on the second line. The first holds the window settings, which
    // are reduced here to one member.
    tmp.Write("Assets/BuildWindowCfg.json", "{\"loadOrilRes\":false}\n" + build.GetSaveString() + "\n");
  }

  TempDir tmp;
};

TEST_F(EditorClient, TestEnvironmentTakesTheLastEntryOfTheTestedChannel) {
  BuildWindowCfg({Entry(5, "first"), Entry(7, "other"), Entry(5, "second")});

  Holmfast::LoadTestExtranetVersionCfg();

  ASSERT_TRUE(Holmfast::currentVersionCfg());
  VersionCfg::Config expected;
  expected.version = "2.3.4";  // the build's version, not the entry's
  expected.platform_type = 50;
  expected.channel_id = 5;
  expected.chanel_name = "second";
  expected.soft_version = "6";
  expected.bugly_appid = "bugly-second";
  expected.jpush_app_key = "jpush-second";
  expected.server_info_url = "http://127.0.0.1/second";
  expected.server_info_channel = 500;
  // package_name is not taken from the entry either.
  EXPECT_EQ(Holmfast::currentVersionCfg()->config(), expected);
}

TEST_F(EditorClient, TestEnvironmentWithoutItsChannelFails) {
  struct Case {
    std::string name;
    bool writeFile;
  };
  // Both situations raise the same error, which names the channel searched for. They differ in the
  // log, where just the absent file is reported.
  for (const Case& c : std::vector<Case>{{"no BuildWindowCfg.json", false}, {"no entry for channel 5", true}}) {
    std::filesystem::remove(tmp / "Assets/BuildWindowCfg.json");
    if (c.writeFile) BuildWindowCfg({Entry(7, "other")});
    // Clears the messages of the case before, since the check on the log expects nothing when the
    // file is present.
    log.clear();

    try {
      Holmfast::LoadTestExtranetVersionCfg();
      ADD_FAILURE() << c.name << ": no error raised";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "启用了测试外网环境，但未找到需要测试的渠道ID:5") << c.name;
    }
    EXPECT_EQ(Logged(LogType::Error, "未找到发布版本初始文件, path=" + (tmp / "Assets") + "/BuildWindowCfg.json"),
              !c.writeFile)
        << c.name;
  }
}

TEST_F(EditorClient, WithoutTheTestSwitchTheEditorRunsOnTheDefaultRecord) {
  AppConst::Settings().TestExtranet = false;
  BuildWindowCfg({Entry(5, "first")});
  tmp.Write("Assets/StreamingAssets/version.json", "{\"version\":\"7.7.7\"}\n");

  Holmfast::LoadVersionForResearchPlatform();

  ASSERT_TRUE(Holmfast::currentVersionCfg());
  EXPECT_EQ(Holmfast::currentVersionCfg()->config(), VersionCfg::Config{});
}

// The desktop players read the record straight from a folder of their own.
TEST(VersionCheckDesktop, PlayersReadTheirOwnFolder) {
  struct Case {
    int platform;
    std::string written;  // where version.json lies, below the temporary folder
  };
  for (const Case& c : std::vector<Case>{{Platform::WindowsPlayer, "streaming/version.json"},
                                         {Platform::OSXPlayer, "persistent/version.json"},
                                         {Platform::OSXEditor, "persistent/version.json"}}) {
    TempDir tmp;
    engine::Application::SetPlatform(c.platform);
    engine::Application::SetFolders(tmp / "app", tmp / "persistent", tmp / "streaming");
    tmp.Write(c.written, "{\"version\":\"3.1.4\"}\n");

    Holmfast::LoadVersionForResearchPlatform();
    ASSERT_TRUE(Holmfast::currentVersionCfg());
    EXPECT_EQ(Holmfast::currentVersionCfg()->version(), "3.1.4") << c.platform;

    std::filesystem::remove(tmp / c.written);
    Holmfast::LoadVersionForResearchPlatform();
    EXPECT_EQ(Holmfast::currentVersionCfg()->version(), "0.0.0") << c.platform << ": no file gives the default";
  }
}

}  // namespace
