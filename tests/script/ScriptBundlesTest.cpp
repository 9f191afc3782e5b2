/*
 * Checks how script paths become bundle keys and entry names, how a source tree is packed by that
 * mapping, how the list of extra bundles is parsed, and how the bundle format turns down damaged
 * bytes. The packing tests build a small tree in a temporary folder, pack it and inspect what was
 * returned or thrown and what is on disk. One of them feeds the written list back through the
 * parser, which holds writer and reader to the same format.
 */
#include <gtest/gtest.h>

#include <filesystem>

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
  // The folders, lowered and joined with underscores after "lua", give the key, while the file
  // name keeps its case: UI/Main.lua gives lua_ui and Main.lua.bytes. A missing .lua is added
  // before .bytes, and a file at the root goes to plain lua.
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

TEST(ScriptBundles, PacksOneBundlePerDirectoryAndListsThoseBeyondThe25) {
  testing_support::TempDir dir;
  dir.Write("src/game.lua", "print('game')");
  dir.Write("src/ui/a.lua", "return 1");
  dir.Write("src/ui/b.lua", "return 2");
  dir.Write("src/extra/c.lua", "return 3");
  dir.Write("src/ui/shop/item/price.lua", "return 4");
  dir.Write("src/ui/readme.txt", "not a script");
  dir.Write("out/bundleList.txt", "lua/lua_gone.bundle3d\n");
  auto result = ScriptBundles::Pack(dir / "src", dir / "out");
  EXPECT_EQ(result.scripts, 5);
  // Scripts sit in four folders: the root, ui, extra and ui/shop/item. The folder ui/shop holds no
  // script itself and so gets no bundle.
  EXPECT_EQ(result.bundles.size(), 4u);
  const std::vector<std::string> listed{"lua/lua_extra.bundle3d", "lua/lua_ui_shop_item.bundle3d"};
  EXPECT_EQ(result.listed, listed);
  EXPECT_EQ(dir.Read("out/bundleList.txt"), "lua/lua_extra.bundle3d\nlua/lua_ui_shop_item.bundle3d\n")
      << "the list of an earlier pack is replaced";
  std::vector<std::string> refused;
  EXPECT_EQ(ScriptBundles::ParseList(dir.Read("out/bundleList.txt"), refused), listed) << "the host reads it back";
  EXPECT_TRUE(refused.empty());
  std::string error;
  auto ui = engine::AssetBundle::LoadFromFile(dir / "out/lua_ui.bundle3d", error);
  ASSERT_TRUE(ui) << error;
  EXPECT_EQ(ui->GetAllAssetNames(), (std::vector<std::string>{"a.lua.bytes", "b.lua.bytes"}));
  auto* b = ui->Find("b.lua.bytes");
  ASSERT_TRUE(b);
  EXPECT_EQ(std::string(b->begin(), b->end()), "return 2");
}

TEST(ScriptBundles, TwoScriptsOfOneEntryArePackedNeither) {
  testing_support::TempDir dir;
  dir.Write("src/ui/shop/a.lua", "return 'deep'");
  // ui/shop and ui_shop both give the key lua_ui_shop, so the two a.lua files would claim the same
  // entry.
  dir.Write("src/ui_shop/a.lua", "return 'flat'");
  try {
    ScriptBundles::Pack(dir / "src", dir / "out");
    FAIL() << "packed";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("would both be a.lua.bytes of lua/lua_ui_shop.bundle3d"), std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "out")) << "nothing is written";
}

// The list comes from a package or a patch: only names of bundles directly
// in the lua/ folder beyond the 25 are taken.
TEST(ScriptBundles, TheListTakesOnlyBundlesOfTheLuaFolderBeyondThe25) {
  std::vector<std::string> refused;
  auto names = ScriptBundles::ParseList(
      "lua/lua_ui_shop.bundle3d\r\n"
      "\n"
      "lua/../../secret.bundle3d\n"
      "lua/lua_a/../../b.bundle3d\n"
      "lua/lua_ui.bundle3d\n"
      "lua/lua_ui_shop.bundle3d\n"
      "lua/Lua_Lib.bundle3d\n"
      "ui/lua_lib.bundle3d\n"
      "lua/lua_.bundle3d\n"
      "lua/lua_lib.bundle3d",
      refused);
  EXPECT_EQ(names, (std::vector<std::string>{"lua/lua_ui_shop.bundle3d", "lua/lua_lib.bundle3d"}));
  // Refused names keep their input order: two that climb out of the folder, one of the 25, a
  // repeat, one with capitals, one in another folder and one with nothing after lua_. The blank
  // line lands in neither result, and the carriage return is dropped from the first name.
  EXPECT_EQ(refused, (std::vector<std::string>{"lua/../../secret.bundle3d", "lua/lua_a/../../b.bundle3d",
                                               "lua/lua_ui.bundle3d", "lua/lua_ui_shop.bundle3d",
                                               "lua/Lua_Lib.bundle3d", "ui/lua_lib.bundle3d", "lua/lua_.bundle3d"}));
}

TEST(AssetBundleFormat, RejectsDamagedFiles) {
  auto bytes = engine::AssetBundle::Serialize({{"a", {1, 2, 3}}, {"b", {}}});
  std::string error;
  // The undamaged bytes, including the empty entry b, must load first; otherwise the rejections
  // below would prove nothing about the damage.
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
    // Cleared so that a message from the previous case cannot satisfy the search below.
    error.clear();
    EXPECT_FALSE(engine::AssetBundle::FromBytes(c.bytes, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
