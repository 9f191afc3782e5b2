#pragma once
// Reloads the assets while the game runs, for the desktop players: four
// times a second of real time it looks at the asset source tree (as
// `holmfast-pack bundle assets` takes it); after a change it packs the tree
// again, writes the bundle and manifest files whose bytes changed into the
// folder the game loads bundles from, and swaps the changed assets into the
// bundles already loaded (AssetBundle::SwapIn): textures and atlases in
// place, templates for the next copy. A tree that does not pack is reported
// in the log and the running assets stay.
//
// It lives with the pack code because it runs the bundle builder, which no
// runtime library links; the player links it for --watch-assets.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/io/TreeWatch.h"

namespace Holmfast {

class AssetWatcher final : public engine::Component {
 public:
  // Starts watching `source`; the bundles go to `bundleFolder`, by default
  // the folder the resource loader reads them from.
  void Watch(std::string source, std::string bundleFolder = {});
  const std::string& bundleFolder() const { return bundleFolder_; }
  // Repacks that found the tree packable so far.
  int reloads() const { return reloads_; }

 protected:
  void Update() override;

 private:
  // Packs the tree beside the bundle folder; the files below it whose bytes differ from the bundle folder's.
  std::vector<std::string> Repack(const std::string& staged, int& assets, int& bundles);
  // Swaps the staged bundle into the loaded one of its name; "" when none is loaded.
  std::string SwapIntoLoaded(const std::string& stagedFile);

  std::string source_, bundleFolder_;
  std::optional<engine::TreeWatch> tree_;
  int reloads_ = 0;
};

}  // namespace Holmfast
