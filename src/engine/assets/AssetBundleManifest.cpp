/*
 * Turns manifest JSON into a table of bundles, each with a hash and dependencies, writes it back
 * as text, and answers lookups on it. Parse checks the shape of the text and tidies the dependency
 * lists before it builds the object. The queries are const, read the one name-ordered map and
 * return copies, so a caller's changes never reach the manifest.
 */
#include "engine/assets/AssetBundleManifest.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

namespace engine {

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::Parse(std::string_view json, std::string& error) {
  // With exceptions turned off, bad text gives a discarded value, which has to be tested before
  // anything else is read from it.
  const auto root = nlohmann::json::parse(json, nullptr, false);
  if (root.is_discarded()) {
    error = "a manifest is not valid JSON";
    return nullptr;
  }
  if (!root.is_object() || !root.contains("bundles") || !root["bundles"].is_object()) {
    error = "a manifest needs the object \"bundles\"";
    return nullptr;
  }
  std::map<std::string, Bundle> bundles;
  for (auto& [name, item] : root["bundles"].items()) {
    const std::string where = "manifest bundle \"" + name + "\": ";
    if (!item.is_object()) {
      error = where + "not an object";
      return nullptr;
    }
    Bundle bundle;
    // Both members are optional: an absent hash stays an empty string and absent dependencies an
    // empty list, while a wrong type fails the whole parse.
    if (auto hash = item.find("hash"); hash != item.end()) {
      if (!hash->is_string()) {
        error = where + "\"hash\" is not a string";
        return nullptr;
      }
      bundle.hash = hash->get<std::string>();
    }
    if (auto dependencies = item.find("dependencies"); dependencies != item.end()) {
      if (!dependencies->is_array()) {
        error = where + "\"dependencies\" is not an array";
        return nullptr;
      }
      for (auto& dependency : *dependencies) {
        if (!dependency.is_string()) {
          error = where + "a dependency is not a string";
          return nullptr;
        }
        bundle.dependencies.push_back(dependency.get<std::string>());
      }
    }
    // Sorting comes first because unique drops only neighbouring repeats: ["b", "a", "b"] becomes
    // a, b, b and then a, b.
    std::sort(bundle.dependencies.begin(), bundle.dependencies.end());
    bundle.dependencies.erase(std::unique(bundle.dependencies.begin(), bundle.dependencies.end()),
                              bundle.dependencies.end());
    bundles.emplace(name, std::move(bundle));
  }
  return std::make_shared<AssetBundleManifest>(std::move(bundles));
}

std::string AssetBundleManifest::ToJson() const {
  // Bundles come out in name order and dependencies sorted, so equal manifests give equal text.
  nlohmann::ordered_json list = nlohmann::ordered_json::object();
  for (auto& [name, bundle] : bundles_) {
    // Sorts a copy, since the constructor accepts lists in any order and this method must not
    // change the manifest.
    auto dependencies = bundle.dependencies;
    std::sort(dependencies.begin(), dependencies.end());
    list[name] = {{"hash", bundle.hash}, {"dependencies", dependencies}};
  }
  nlohmann::ordered_json root = {{"bundles", std::move(list)}};
  return root.dump(2) + "\n";
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
  std::vector<std::string> names;
  for (auto& [name, bundle] : bundles_) names.push_back(name);
  return names;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundle) const {
  auto it = bundles_.find(std::string(bundle));
  return it == bundles_.end() ? std::vector<std::string>{} : it->second.dependencies;
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundle) const {
  auto it = bundles_.find(std::string(bundle));
  if (it == bundles_.end()) return {};
  // Depth first, each bundle listed after what it depends on; a bundle seen
  // once is not entered again, which also ends cycles. The walk keeps its own
  // stack: a manifest's chain of dependencies can be longer than the thread's.
  struct Step {
    const std::string* name;  // nullptr for the bundle asked about
    const Bundle* bundle;     // nullptr for one the manifest does not list
    std::size_t next = 0;
  };
  std::vector<std::string> order;
  // Starting with the bundle asked about keeps it out of its own result when a cycle leads back to
  // it.
  std::set<std::string> seen{it->first};
  std::vector<Step> path{{nullptr, &it->second}};
  while (!path.empty()) {
    Step& step = path.back();
    // A bundle is listed once its dependencies are used up. With a needing b and c, and b needing
    // c, the result for a is c, b.
    if (!step.bundle || step.next == step.bundle->dependencies.size()) {
      if (step.name) order.push_back(*step.name);
      path.pop_back();
      continue;
    }
    // The index moves on before the push below, which may reallocate path and leave step dangling;
    // dependency stays valid because it refers into bundles_.
    const std::string& dependency = step.bundle->dependencies[step.next++];
    if (!seen.insert(dependency).second) continue;
    auto next = bundles_.find(dependency);
    // A dependency without an entry of its own is still pushed, with a null bundle, so the next
    // pass lists it as a leaf.
    path.push_back({&dependency, next == bundles_.end() ? nullptr : &next->second});
  }
  return order;
}

std::string AssetBundleManifest::GetAssetBundleHash(std::string_view bundle) const {
  auto it = bundles_.find(std::string(bundle));
  return it == bundles_.end() ? std::string() : it->second.hash;
}

}  // namespace engine
