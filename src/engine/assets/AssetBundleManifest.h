#pragma once
// The manifest asset "AssetBundleManifest" of an area: every bundle of the
// area with its hash and its direct dependencies, named relative to the area
// ("main/login.bundle3d" in the manifest of the area "ui/").
//
// Stored as JSON:
//   {"bundles": {"main/login.bundle3d": {"hash": "<32 hex digits>",
//                                        "dependencies": ["texture/common.bundle3d"]}}}
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/Object.h"

namespace engine {

class AssetBundleManifest : public Object {
 public:
  struct Bundle {
    std::string hash;
    std::vector<std::string> dependencies;  // direct, sorted
  };

  // nullptr, with `error` set, for text that is not a manifest.
  static std::shared_ptr<AssetBundleManifest> Parse(std::string_view json, std::string& error);
  // The stored form; the same bundles always give the same text.
  std::string ToJson() const;

  explicit AssetBundleManifest(std::map<std::string, Bundle> bundles) : bundles_(std::move(bundles)) {}

  std::vector<std::string> GetAllAssetBundles() const;
  std::vector<std::string> GetDirectDependencies(std::string_view bundle) const;
  // Direct and indirect dependencies, each once, every bundle after the
  // bundles it depends on; empty for an unknown bundle.
  std::vector<std::string> GetAllDependencies(std::string_view bundle) const;
  // Empty for an unknown bundle.
  std::string GetAssetBundleHash(std::string_view bundle) const;

  const std::map<std::string, Bundle>& bundles() const { return bundles_; }
  // The bundles of `other`, for whoever holds this manifest.
  void SetBundles(const AssetBundleManifest& other) { bundles_ = other.bundles_; }

 private:
  std::map<std::string, Bundle> bundles_;
};

}  // namespace engine
