#include <gtest/gtest.h>

#include <string>

#include "engine/core/Application.h"
#include "patch/BuildVersionCfg.h"
#include "patch/GameBuildCfg.h"
#include "support/TempDir.h"

using Holmfast::BuildVersionCfg;
using Holmfast::GameBuildCfg;
using Holmfast::RecordParseError;
using testing_support::TempDir;

namespace {

// The exact text of untouched settings. Position members are written with a decimal point even
// when they are whole, as in 0.0.
constexpr const char* kDefaultLine =
    R"({"loadOrilRes":false,"loadPackRes":true,"devFoldout":false,"developmentBuild":false,)"
    R"("autoConnectProfiler":false,"nativeAot":true,"makeBase":false,"makePatch":true,"publish":true,)"
    R"("research":false,"researchVersion":"0.0.0","openJpush":false,)"
    R"("position":{"x":0.0,"y":0.0,"width":0.0,"height":0.0},)"
    R"("testExtranet":false,"testExtranetChannelId":0,"testExtranetType":"android"})";

// "BuildWindowCfg.json" lives in the application data folder, here a temporary one.
class VersionBuildWindowTest : public ::testing::Test {
 protected:
  // Loading and saving take no path, so the folders have to be set first. The members are already
  // built when this body runs, which makes dir usable although it is declared further down.
  VersionBuildWindowTest() { engine::Application::SetFolders(dir.path(), dir / "persistent", dir / "streaming"); }

  GameBuildCfg::Config Changed() {
    GameBuildCfg::Config cfg;
    cfg.loadOrilRes = true;
    cfg.nativeAot = false;
    cfg.publish = false;
    cfg.researchVersion = "1.4.0";
    // 0.1f and 1e-3f have no exact binary form, so they come back equal only if enough digits are
    // written.
    cfg.position = {0.1f, -3.5f, 640.25f, 1e-3f};
    cfg.testExtranet = true;
    cfg.testExtranetChannelId = -2;
    cfg.testExtranetType = "ios";
    return cfg;
  }

  TempDir dir;
  GameBuildCfg build;
};

TEST_F(VersionBuildWindowTest, DefaultLine) {
  EXPECT_EQ(build.GetSaveConfigString(), kDefaultLine);
  build.SaveConfig();
  EXPECT_EQ(dir.Read("BuildWindowCfg.json"), std::string(kDefaultLine) + "\n");
}

TEST_F(VersionBuildWindowTest, SavedSettingsLoadBackEqual) {
  build.m_Config = Changed();
  build.SaveConfig();
  GameBuildCfg loaded;
  loaded.LoadConfig();
  EXPECT_EQ(loaded.m_Config, Changed());
}

TEST_F(VersionBuildWindowTest, LoadConfigReadsLineOneOnly) {
  build.m_Config = Changed();
  BuildVersionCfg versions;
  versions.AddConfig();
  // Puts a version record on the second line and ends the first with a carriage return, which must
  // not get into the parsed text.
  dir.Write("BuildWindowCfg.json", build.GetSaveConfigString() + "\r\n" + versions.GetSaveString() + "\n");

  GameBuildCfg loaded;
  loaded.LoadConfig();
  EXPECT_EQ(loaded.m_Config, Changed());
}

TEST_F(VersionBuildWindowTest, SaveConfigReplacesTheWholeFileWithOneLine) {
  // The second line is not carried over by SaveConfig, so a version record stored there is gone
  // afterwards.
  dir.Write("BuildWindowCfg.json", std::string(kDefaultLine) + "\n" + BuildVersionCfg().GetSaveString() + "\n");
  build.m_Config = Changed();
  build.SaveConfig();
  EXPECT_EQ(dir.Read("BuildWindowCfg.json"), build.GetSaveConfigString() + "\n");
}

TEST_F(VersionBuildWindowTest, MissingFileOrEmptyTextGivesTheDefault) {
  build.m_Config = Changed();
  build.LoadConfig();
  EXPECT_EQ(build.m_Config, GameBuildCfg::Config{});

  build.m_Config = Changed();
  build.LoadConfigByString("");
  EXPECT_EQ(build.m_Config, GameBuildCfg::Config{});
}

TEST_F(VersionBuildWindowTest, MissingMembersKeepDefaults) {
  // A partly given position is filled in member by member: width becomes 2, while x, y and height
  // stay 0.
  build.LoadConfigByString(R"({"position":{"width":2},"makeBase":true,"unknown":"x"})");
  GameBuildCfg::Config expected;
  expected.position.width = 2;
  expected.makeBase = true;
  EXPECT_EQ(build.m_Config, expected);
}

TEST_F(VersionBuildWindowTest, UnparsableFirstLineThrows) {
  // The first line breaks off after a colon. The complete record on the second line does not
  // rescue it, and unlike Load of the version records, LoadConfig lets the error out.
  dir.Write("BuildWindowCfg.json", "{\"loadOrilRes\":\n" + BuildVersionCfg().GetSaveString() + "\n");
  EXPECT_THROW(build.LoadConfig(), RecordParseError);
  for (const char* bad : {"{", R"({"position":[0,0,1,1]})", R"({"testExtranetType":1})"})
    EXPECT_THROW(build.LoadConfigByString(bad), RecordParseError) << bad;
}

// A float member takes every number of the float range and refuses the rest:
// beyond it the value would turn infinite, be saved as null and come back 0.
TEST_F(VersionBuildWindowTest, PositionTakesTheFloatRangeOnly) {
  struct Case {
    const char* x;
    bool readable;
  };
  // 3.4028234663852886e38 is the largest float and 1.4e-45 rounds to the smallest one above zero.
  // 3.5e38 lies just past the limit, and 1e300 would fit a double but not a float.
  for (const Case& c : {Case{"3.4028234663852886e38", true}, Case{"-3.4028234663852886e38", true},
                        Case{"1.4e-45", true}, Case{"3.5e38", false}, Case{"-1e39", false}, Case{"1e300", false}}) {
    const std::string line = std::string(R"({"position":{"x":)") + c.x + "}}";
    if (!c.readable) {
      EXPECT_THROW(build.LoadConfigByString(line), RecordParseError) << c.x;
      continue;
    }
    build.LoadConfigByString(line);
    build.SaveConfig();
    GameBuildCfg loaded;
    loaded.LoadConfig();
    EXPECT_EQ(loaded.m_Config, build.m_Config) << c.x;
    EXPECT_EQ(loaded.m_Config.position.x, static_cast<float>(std::stod(c.x))) << c.x;
  }
}

}  // namespace
