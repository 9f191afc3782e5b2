#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "script/ScriptBundles.h"
#include "support/TempDir.h"

using namespace Holmfast;

namespace {

TEST(ScriptBundles, KeysAndLocations) {
  EXPECT_EQ(ScriptBundles::KeyOf("lua/lua_ui.bundle3d"), "lua_ui");
  EXPECT_EQ(ScriptBundles::KeyOf("lua/Lua_UI.bundle3d"), "lua_ui") << "the rest of the name is lowered";
  EXPECT_EQ(ScriptBundles::KeyOf("Lua/lua_ui.bundle3d", "Lua/"), "lua_ui");
  struct Case {
    std::string path, key, entry;
  };
  for (const Case& c : std::vector<Case>{{"game.lua", "lua", "game.lua.bytes"},
                                         {"ui/login/panel", "lua_ui_login", "panel.lua.bytes"},
                                         {"UI/Main.lua", "lua_ui", "Main.lua.bytes"},
                                         {"network/Version", "lua_network", "Version.lua.bytes"}}) {
    auto location = ScriptBundles::Locate(c.path);
    EXPECT_EQ(location.key, c.key) << c.path;
    EXPECT_EQ(location.entry, c.entry) << c.path;
  }
  EXPECT_EQ(ScriptBundles::kNames.size(), 25u);
  EXPECT_TRUE(ScriptBundles::IsKnownKey("lua_plauerguidecontinue"));
  EXPECT_FALSE(ScriptBundles::IsKnownKey("lua_extra"));
}

TEST(ScriptBundles, PacksOneBundlePerDirectoryAndReportsUnknownOnes) {
  testing_support::TempDir dir;
  dir.Write("src/game.lua", "print('game')");
  dir.Write("src/ui/a.lua", "return 1");
  dir.Write("src/ui/b.lua", "return 2");
  dir.Write("src/extra/c.lua", "return 3");
  dir.Write("src/ui/readme.txt", "not a script");
  auto result = ScriptBundles::Pack(dir / "src", dir / "out");
  EXPECT_EQ(result.scripts, 4);
  EXPECT_EQ(result.bundles.size(), 3u);
  EXPECT_EQ(result.unknownDirs, (std::vector<std::string>{"lua_extra"}));
  std::string error;
  auto ui = engine::AssetBundle::LoadFromFile(dir / "out/lua_ui.bundle3d", error);
  ASSERT_TRUE(ui) << error;
  EXPECT_EQ(ui->GetAllAssetNames(), (std::vector<std::string>{"a.lua.bytes", "b.lua.bytes"}));
  auto* b = ui->Find("b.lua.bytes");
  ASSERT_TRUE(b);
  EXPECT_EQ(std::string(b->begin(), b->end()), "return 2");
}

TEST(AssetBundleFormat, RejectsDamagedFiles) {
  auto bytes = engine::AssetBundle::Serialize({{"a", {1, 2, 3}}, {"b", {}}});
  std::string error;
  ASSERT_TRUE(engine::AssetBundle::FromBytes(bytes, error));
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string error;
  };
  auto truncated = bytes;
  truncated.resize(bytes.size() - 2);
  auto trailing = bytes;
  trailing.push_back(0);
  auto badMagic = bytes;
  badMagic[0] = 'X';
  for (const Case& c : std::vector<Case>{{truncated, "truncated"},
                                         {trailing, "bytes after"},
                                         {badMagic, "not a bundle"},
                                         {{}, "not a bundle"}}) {
    error.clear();
    EXPECT_FALSE(engine::AssetBundle::FromBytes(c.bytes, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
