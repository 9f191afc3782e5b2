#pragma once
// The pack tool's asset bundles: a source tree of object templates, scenes,
// textures, texts and bytes turned into the bundles and per-area manifests
// the resource loader reads (docs/pack-cli.md, "bundle assets").
//
//   SRC/UI/Main/Login.template.json  ->  OUT/ui/main.bundle3d, asset "login"
//   SRC/Effect/Fire/spark.png         ->  OUT/effect/fire.bundle3d, asset "spark"
//   OUT/patch, OUT/avatar/avatar, OUT/scenes/scenes, OUT/ui/ui: the manifests
//
// A content reference ({"asset": "ui/texture/common/icon"}) from one bundle
// to another makes the other a direct dependency of the first. Every asset
// is made as the loader makes it, so that what it would refuse is refused here.
#include <functional>
#include <stdexcept>
#include <string>

namespace Holmfast {

// A tree that cannot be packed; the message names the file (or, for a
// reference cycle, the bundles and the files that close it).
class AssetBundleBuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct AssetBundleBuildSummary {
  int assets = 0;
  int bundles = 0;    // asset bundles, without the manifest bundles
  int manifests = 0;  // manifest bundles
};

// Fraction of the work done, 0…1.
using BuildProgress = std::function<void(double fraction)>;

// Packs every asset below `sourceDir` into `outDir`. Templates and scenes are
// read as the loader reads them, against the process's class registry: the
// caller registers the classes the client knows first (the pack tool does). The whole output is made
// first and moved into place at the end: on AssetBundleBuildError (or a write
// failure) `outDir` is as it was; on success an existing `outDir` is replaced
// whole. The same tree always gives the same bytes.
AssetBundleBuildSummary BuildAssetBundles(const std::string& sourceDir, const std::string& outDir,
                                          const BuildProgress& progress = {});

}  // namespace Holmfast
