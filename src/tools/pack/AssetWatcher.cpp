/*
 * Turns an edit in the asset source tree into new assets in the running game. Watch fixes the two
 * folders and starts a TreeWatch, and Update polls it against the same real-time clock. After a
 * change, Repack builds the whole tree into a staging folder and copies the files whose bytes
 * differ into the bundle folder; SwapIntoLoaded then feeds each of those files to the loaded
 * bundle of the same name. Atlases and widgets are refreshed last, once every swap is done.
 * Exceptions from a round end in the log, and the staging folder is removed either way.
 */
#include "tools/pack/AssetWatcher.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "patch/GlobalPath.h"
#include "tools/pack/AssetBundleBuilder.h"
#include "uikit/UIAtlas.h"
#include "uikit/UIPanel.h"
#include "uikit/UIWidget.h"

namespace Holmfast {
namespace fs = std::filesystem;
namespace {

// What the builder leaves out (hidden files and folders) changes nothing.
bool Visible(const fs::path& relative) {
  // One part starting with a dot hides everything below it: "UI/.draft/a.png" is left out,
  // "UI/a.png" is seen.
  return std::none_of(relative.begin(), relative.end(),
                      [](const fs::path& part) { return part.string().starts_with('.'); });
}

// The atlases of the loaded templates read their sprite tables again (a
// table changes in place), and every widget is drawn anew, for the sprites'
// new places.
void RefreshAtlases() {
  for (engine::AssetBundle* bundle : engine::AssetBundle::AllLoaded())
    for (const auto& [name, asset] : bundle->madeAssets())
      if (auto* root = dynamic_cast<engine::GameObject*>(asset.get())) {
        std::vector<uikit::UIAtlas*> atlases;
        root->GetComponentsInChildren(atlases, true);
        // Setting the table an atlas already has looks redundant, but it is what makes the atlas
        // read the table again.
        for (uikit::UIAtlas* atlas : atlases) atlas->SetSpriteTable(atlas->spriteTable());
      }
  for (uikit::UIPanel* panel : uikit::UIPanel::list())
    for (uikit::UIWidget* widget : panel->widgets()) widget->MarkAsChanged();
}

}  // namespace

// Both folders are kept as absolute paths, so a later change of working directory does not move
// them. Calling it again replaces the earlier watch.
void AssetWatcher::Watch(std::string source, std::string bundleFolder) {
  source_ = fs::absolute(source).lexically_normal().string();
  if (bundleFolder.empty()) {
    // The folder of the main manifest, as the loader's URL for it names it.
    bundleFolder = GlobalPath::GetRelPath("patch");
    if (bundleFolder.starts_with("file://")) bundleFolder.erase(0, 7);
    bundleFolder = fs::path(bundleFolder).parent_path().string();
  }
  bundleFolder_ = fs::absolute(bundleFolder).lexically_normal().string();
  tree_.emplace(source_, Visible, engine::Engine::Current().realtimeSinceStartup());
  engine::Log::Info("watching " + source_ + " for asset changes; bundles go to " + bundleFolder_);
}

void AssetWatcher::Update() {
  if (!tree_ || !tree_->Poll(engine::Engine::Current().realtimeSinceStartup())) return;
  const std::string staged = engine::files::BesidePath(bundleFolder_, engine::files::BesideKind::Temp);
  try {
    int assets = 0, bundles = 0;
    const std::vector<std::string> written = Repack(staged, assets, bundles);
    // Counted once Repack returns, so a pack that changed no file counts too, and a swap that
    // fails afterwards does not take it back.
    ++reloads_;
    std::string swapped;
    for (const std::string& file : written) {
      const std::string names = SwapIntoLoaded(staged + "/" + file);
      if (!names.empty()) swapped += (swapped.empty() ? "" : "; ") + names;
    }
    if (!swapped.empty()) RefreshAtlases();
    engine::Log::Info("assets changed: packed " + std::to_string(assets) + " assets into " + std::to_string(bundles) +
                      " bundles; rewrote " + std::to_string(written.size()) + " files; swapped in: " +
                      (swapped.empty() ? "nothing loaded" : swapped));
  } catch (const AssetBundleBuildError& e) {
    engine::Log::Error(std::string("asset reload skipped, the running assets stay: ") + e.what());
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("asset reload failed, the running assets stay: ") + e.what());
  }
  // Reached after success and after a caught failure alike. The error_code overload does not throw
  // when the folder cannot be removed.
  std::error_code ignored;
  fs::remove_all(staged, ignored);
}

std::vector<std::string> AssetWatcher::Repack(const std::string& staged, int& assets, int& bundles) {
  const AssetBundleBuildSummary summary = BuildAssetBundles(source_, staged);
  assets = summary.assets;
  bundles = summary.bundles;
  std::vector<std::string> written;
  for (const auto& entry : fs::recursive_directory_iterator(staged)) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = entry.path().lexically_relative(staged).generic_string();
    auto bytes = engine::files::ReadBytes(entry.path().string());
    auto before = engine::files::ReadBytes(bundleFolder_ + "/" + relative);
    // Bytes decide, not file times; this works because the builder gives the same bytes for the
    // same tree. A file the bundle folder lacks has no `before` and is written.
    if (!bytes || (before && *before == *bytes)) continue;
    fs::create_directories(fs::path(bundleFolder_ + "/" + relative).parent_path());
    engine::files::WriteAtomic(bundleFolder_ + "/" + relative,
                               {reinterpret_cast<const char*>(bytes->data()), bytes->size()});
    written.push_back(relative);
  }
  // Directory iteration has no fixed order; sorting keeps the swaps and the log line in the same
  // order every time.
  std::sort(written.begin(), written.end());
  return written;
}

std::string AssetWatcher::SwapIntoLoaded(const std::string& stagedFile) {
  std::string error;
  auto fresh = engine::AssetBundle::LoadFromFile(stagedFile, error);
  if (!fresh) throw std::runtime_error(error);
  engine::AssetBundle* loaded = engine::AssetBundle::FindLoaded(fresh->name());
  // Nothing to swap: the game will read the new file from the bundle folder when it loads that
  // bundle.
  if (!loaded) return "";
  std::string names;
  for (const std::string& name : loaded->SwapIn(*fresh)) names += (names.empty() ? "" : ", ") + name;
  return fresh->name() + " (" + names + ")";
}

}  // namespace Holmfast
