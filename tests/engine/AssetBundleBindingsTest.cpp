// Bundles as scripts see them, in a running script host.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleCache.h"
#include "engine/assets/Resources.h"
#include "engine/reflect/ObjectConversion.h"
#include "script/ScriptHostFixture.h"

using namespace engine;
using testing_support::ScriptHostFixture;

namespace {

// Copies the characters as bytes, without a terminating zero.
std::vector<std::uint8_t> Of(std::string_view text) { return {text.begin(), text.end()}; }

// Starts a script host on a small game whose global give function stores values in the given
// table, so a test can pass in a native object and then examine it with script expressions.
class AssetBundleBindingsTest : public ScriptHostFixture {
 protected:
  // The package and the old cached file have to be written before Start, which reads the one and
  // clears the other.
  void SetUp() override {
    Package({{"game.lua", "game = {} function game.Main(k) started = k end\n"
                          "given = {} function give(key, value) given[key] = value end\n"}});
    // A kept bundle of an earlier run, which the start clears away.
    dir.Write("data/bundlecache/0123/old.bundle3d", "old");
    Start();
    ASSERT_TRUE(StartedWith("game"));
  }
  // The list of loaded bundles is static and outlives a test, so whatever is still in it is
  // unloaded here, together with its assets.
  ~AssetBundleBindingsTest() override {
    for (AssetBundle* bundle : AssetBundle::AllLoaded()) bundle->Unload(true);
  }

  // Hands a loaded bundle to the scripts as given.bundle.
  std::shared_ptr<AssetBundle> Give(std::string name, AssetBundle::Entries entries) {
    // The returned pointer lets a test look at the bundle even after a script has unloaded it. A
    // second call would replace given.bundle.
    auto bundle = std::make_shared<AssetBundle>(std::move(name), std::move(entries));
    std::string error;
    EXPECT_TRUE(AssetBundle::AddLoaded(bundle, error)) << error;
    lua()->CallFunction("give", {Variant("bundle"), Variant(MakeHandle(bundle))});
    return bundle;
  }
};

TEST_F(AssetBundleBindingsTest, StartUpKeepsDownloadsInTheDataFolderAndStartsWithAnEmptyCache) {
  EXPECT_EQ(BundleCache::folder(), dir / "data/bundlecache");
  // The folder itself must still exist, since is_empty throws for a missing path.
  EXPECT_TRUE(std::filesystem::is_empty(dir / "data/bundlecache"));
}

TEST_F(AssetBundleBindingsTest, ScriptsLoadAssetsReadManifestsAndUnload) {
  // The dependencies form a chain: main needs common, and common needs base. So main's full list
  // has both, its direct list only common. The names are out of alphabetical order here, while the
  // expected results are sorted.
  const std::string manifest = R"({"bundles": {
      "main.bundle3d": {"hash": "0123456789abcdef0123456789abcdef", "dependencies": ["common.bundle3d"]},
      "common.bundle3d": {"hash": "fedcba9876543210fedcba9876543210", "dependencies": ["base.bundle3d"]},
      "base.bundle3d": {"hash": "00000000000000000000000000000000"}}})";
  auto bundle = Give("ui/ui", {{"AssetBundleManifest", {AssetKind::Manifest, Of(manifest)}},
                               {"greeting", {AssetKind::Text, Of("hello")}}});
  struct Case {
    const char* expression;
    const char* value;
  };
  // Results are compared as text, so a missing asset reads "nil". Asset names match regardless of
  // case, and loading one twice gives the same object.
  for (const Case& c : {
           Case{"given.bundle.name", "ui/ui"},
           Case{"table.concat(given.bundle:GetAllAssetNames(), ',')", "AssetBundleManifest,greeting"},
           Case{"given.bundle:LoadAsset('Greeting').text", "hello"},
           Case{"given.bundle:LoadAsset('greeting').name", "greeting"},
           Case{"given.bundle:LoadAsset('greeting').bytes:ToString()", "hello"},
           Case{"given.bundle:LoadAsset('greeting') == given.bundle:LoadAsset('greeting')", "true"},
           Case{"given.bundle:LoadAsset('nothing')", "nil"},
           Case{"table.concat(given.bundle:LoadAsset('AssetBundleManifest'):GetAllAssetBundles(), ',')",
                "base.bundle3d,common.bundle3d,main.bundle3d"},
           Case{"table.concat(given.bundle:LoadAsset('AssetBundleManifest'):GetAllDependencies('main.bundle3d'), ',')",
                "base.bundle3d,common.bundle3d"},
           Case{"table.concat(given.bundle:LoadAsset('AssetBundleManifest'):GetDirectDependencies('main.bundle3d'), "
                "',')",
                "common.bundle3d"},
           Case{"given.bundle:LoadAsset('AssetBundleManifest'):GetAssetBundleHash('common.bundle3d')",
                "fedcba9876543210fedcba9876543210"},
       })
    EXPECT_EQ(Eval(c.expression), c.value) << c.expression;

  // Unload(false) drops the bundle but leaves its loaded assets alive, so the manifest and the
  // text are both still kept. The global keptText holds on to the text.
  ASSERT_TRUE(lua()->DoString("keptText = given.bundle:LoadAsset('greeting') given.bundle:Unload(false)", "unload"));
  EXPECT_TRUE(bundle->unloaded());
  EXPECT_EQ(AssetBundle::FindLoaded("ui/ui"), nullptr);
  EXPECT_EQ(Resources::keptCount(), 2);
  // What the checks above read is garbage the scripts no longer hold.
  ASSERT_TRUE(lua()->DoString("collectgarbage() Holmfast.Util.ClearMemory()", "clear"));
  EXPECT_EQ(Resources::keptCount(), 1) << "the manifest went; the script still holds the text";
  // The collection has to come before ClearMemory: until the script's handle is collected, the
  // text still counts as held.
  ASSERT_TRUE(lua()->DoString("keptText = nil collectgarbage() Holmfast.Util.ClearMemory()", "clear"));
  EXPECT_EQ(Resources::keptCount(), 0);
  EXPECT_EQ(Eval("keptText"), "nil");
}

}  // namespace
