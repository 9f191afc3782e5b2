// The manifest of an area (engine::AssetBundleManifest::Parse), as the
// resource loader meets it: the asset "AssetBundleManifest" of a manifest
// bundle, loaded from the bundle, and every bundle's dependencies asked for.
// What it reads is written again and reads back to the same bundles, and the
// dependency lists keep their promises.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"

namespace {

using engine::AssetBundle;
using engine::AssetBundleManifest;

bool SameBundles(const AssetBundleManifest& a, const AssetBundleManifest& b) {
  return std::equal(a.bundles().begin(), a.bundles().end(), b.bundles().begin(), b.bundles().end(),
                    [](const auto& x, const auto& y) {
                      return x.first == y.first && x.second.hash == y.second.hash &&
                             x.second.dependencies == y.second.dependencies;
                    });
}

// Whether `from` reaches itself again through dependencies.
bool InCycle(const AssetBundleManifest& manifest, const std::string& from) {
  std::set<std::string> seen;
  std::vector<std::string> next = manifest.GetDirectDependencies(from);
  while (!next.empty()) {
    std::string name = std::move(next.back());
    next.pop_back();
    if (name == from) return true;
    if (!seen.insert(name).second) continue;
    for (std::string& d : manifest.GetDirectDependencies(name)) next.push_back(std::move(d));
  }
  return false;
}

void CheckDependencies(const AssetBundleManifest& manifest, const std::string& bundle,
                       const std::set<std::string>& cyclic) {
  const auto all = manifest.GetAllDependencies(bundle);
  std::map<std::string, std::size_t> at;
  for (std::size_t i = 0; i < all.size(); ++i)
    fuzz::Check(at.emplace(all[i], i).second, "every dependency is listed once");
  fuzz::Check(!at.contains(bundle), "a bundle is not its own dependency");
  for (const std::string& direct : manifest.GetDirectDependencies(bundle))
    fuzz::Check(direct == bundle || at.contains(direct), "the direct dependencies are among all of them");
  for (const auto& [name, place] : at)
    for (const std::string& further : manifest.GetDirectDependencies(name)) {
      fuzz::Check(further == bundle || at.contains(further), "what a dependency depends on is listed too");
      // Where bundles depend on each other in a ring no order can put each after the other.
      if (further != bundle && !cyclic.contains(name))
        fuzz::Check(at[further] < place, "every bundle is listed after what it depends on");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto parsed = AssetBundleManifest::Parse(text, error);
  fuzz::Check(parsed || !error.empty(), "a refused manifest says why");

  // The loader's way in: the manifest asset of an area's manifest bundle.
  AssetBundle bundle("ui/ui", {{"AssetBundleManifest", {engine::AssetKind::Manifest, {data, data + size}}}});
  auto loaded = std::dynamic_pointer_cast<AssetBundleManifest>(bundle.LoadAsset("AssetBundleManifest"));
  fuzz::Check(!loaded == !parsed && (!loaded || SameBundles(*loaded, *parsed)),
              "the bundle's manifest asset is the manifest its text gives");
  if (!parsed) return 0;

  const std::string written = parsed->ToJson();
  auto again = AssetBundleManifest::Parse(written, error);
  fuzz::Check(again && SameBundles(*again, *parsed), "a written manifest reads back to the same bundles");
  fuzz::Check(again->ToJson() == written, "a manifest read back is written as the same text");

  std::set<std::string> cyclic;
  for (const auto& [name, entry] : parsed->bundles())
    if (InCycle(*parsed, name)) cyclic.insert(name);
  for (const std::string& name : parsed->GetAllAssetBundles()) {
    const auto& direct = parsed->GetDirectDependencies(name);
    fuzz::Check(std::is_sorted(direct.begin(), direct.end()) &&
                    std::adjacent_find(direct.begin(), direct.end()) == direct.end(),
                "direct dependencies are sorted, each once");
    fuzz::Check(parsed->GetAssetBundleHash(name) == parsed->bundles().at(name).hash, "each bundle has its hash");
    CheckDependencies(*parsed, name, cyclic);
  }
  const std::string unknown = parsed->bundles().empty() ? "" : parsed->bundles().rbegin()->first + "~";
  fuzz::Check(parsed->GetAllDependencies(unknown).empty() && parsed->GetAssetBundleHash(unknown).empty(),
              "an unknown bundle has no dependencies and no hash");
  return 0;
}
