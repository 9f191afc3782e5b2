#pragma once
// A small packed game for the resource tests: a source tree in a temporary
// folder packed into real bundles and manifests with the pack tool's
// library, placed where the client reads them (the desktop player's
// streaming assets, an Android package, or a web server), and the bundle
// loader driven frame by frame.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleCache.h"
#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/ClassRegistry.h"
#include "engine/render/Texture2D.h"
#include "host/AppConst.h"
#include "res/ResLoaderCoroutine.h"
#include "startup/Bindings.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "tools/pack/AssetBundleBuilder.h"

namespace res_test {

// A component whose field refers to a texture of another bundle.
struct IconHolder : engine::Component {
  std::shared_ptr<engine::Texture2D> icon;
};

inline void RegisterIconHolder(engine::ClassRegistry& registry) {
  registry.Class<IconHolder>("IconHolder", "Test").Base<engine::Component>().Field("icon", &IconHolder::icon);
}

inline std::string Png() {
  return [] {
    auto bytes = engine::Texture2D(1, 1, {200, 10, 10, 255}).EncodeToPNG();
    return std::string(bytes.begin(), bytes.end());
  }();
}

inline std::string TemplateWithIcon(const std::string& name, const std::string& iconReference) {
  return R"({"name": ")" + name + R"(", "components": [{"type": "Test.IconHolder", "fields": {"icon": {"asset": ")" +
         iconReference + R"("}}}], "children": [{"name": "panel"}]})";
}

// The game: two UI windows sharing a texture bundle, an effect in the main
// manifest, and a town scene whose ground texture lies in a bundle of its own.
inline std::map<std::string, std::string> GameTree() {
  return {
      {"UI/Texture/Common/icon.png", Png()},
      {"UI/Main/Login.template.json", TemplateWithIcon("Login", "ui/texture/common/icon")},
      {"UI/Bag/Bag.template.json", TemplateWithIcon("Bag", "ui/texture/common/icon")},
      {"UI/Plain/Tip.template.json", R"({"name": "Tip"})"},
      {"Effect/Fire/spark.txt", "sparks"},
      {"Scenes/Ground/grass.png", Png()},
      {"Scenes/Town/town.scene.json",
       R"({"scene": "town", "objects": [{"name": "TownRoot", "components": [{"type": "Test.IconHolder",
           "fields": {"icon": {"asset": "scenes/ground/grass"}}}]}]})"},
      {"Scenes/Cave/cave.scene.json", R"({"scene": "cave", "objects": [{"name": "CaveRoot"}]})"},
      {"Scenes/Sea/sea.scene.json", R"({"scene": "sea", "objects": [{"name": "SeaRoot"}]})"},
  };
}

class ResFixture : public testing_support::EngineFixture {
 protected:
  testing_support::TempDir dir;

  ResFixture() {
    Holmfast::RegisterHostClasses();
    engine::ClassRegistry::Instance().AddRegistrar(&RegisterIconHolder);
    Holmfast::AppConst::Settings().LoadOrilRes = false;
  }

  // Packs the tree into dir/"packed".
  void Pack(const std::map<std::string, std::string>& tree = GameTree()) {
    for (auto& [path, content] : tree) dir.Write("src/" + path, content);
    Holmfast::BuildAssetBundles(dir / "src", dir / "packed");
  }

  // The desktop player, with the packed files as its streaming assets.
  void DesktopPlayer() {
    std::filesystem::create_directories(dir / "app");
    std::filesystem::rename(dir / "packed", dir / "app/StreamingAssets");
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
    engine::Application::SetFolders(dir / "app", dir / "data", dir / "app/StreamingAssets");
    engine::BundleCache::SetFolder(dir / "cache");
  }

  std::string PackedPath(const std::string& relative) const {
    return std::filesystem::exists(dir / "packed") ? dir / ("packed/" + relative)
                                                   : dir / ("app/StreamingAssets/" + relative);
  }

  ResMgr::ResLoaderCoroutine& Loader() { return *ResMgr::ResLoaderCoroutine::Instance(); }

  // Loads the manifests and waits for the loader to report.
  void InitLoader() {
    bool reported = false, result = false;
    Loader().Init([&](bool ok) { reported = true, result = ok; }, "patch");
    ASSERT_TRUE(FramesUntil([&] { return reported; }));
    EXPECT_TRUE(result);
  }

  // A request whose completions are counted in `completions`.
  std::shared_ptr<ResMgr::ResLoadInfo> Request(const std::string& path, const std::string& name, int& completions) {
    return Loader().LoadRes<int*>(path, name, &completions,
                                  [](ResMgr::ResLoadInfo&, int*& count) { ++*count; });
  }

  int RefCount(const std::string& bundle) {
    auto it = Loader().bundles().find(bundle);
    return it == Loader().bundles().end() ? 0 : it->second->refCount;
  }
  bool Known(const std::string& bundle) { return Loader().bundles().contains(bundle); }
  bool InLoadedSet(const std::string& bundle) { return engine::AssetBundle::FindLoaded(bundle) != nullptr; }
};

}  // namespace res_test
