// The bundle reader (engine::AssetBundle::FromBytes): what it reads, written
// again in the version it was read in, reads back to the same assets and has
// the size of the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/assets/AssetBundle.h"

using engine::AssetBundle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto bundle = AssetBundle::FromBytes({data, size}, error);
  if (!bundle) {
    fuzz::Check(!error.empty(), "a refused bundle says why");
    return 0;
  }
  // A read bundle has its magic and version; version 1 is the script bundle form.
  const bool scriptForm = data[8] == 1;
  AssetBundle::Entries entries;
  AssetBundle::Assets assets;
  for (const std::string& name : bundle->GetAllAssetNames()) {
    fuzz::Check(bundle->Contains(name) && bundle->Find(name) && bundle->KindOf(name), "every listed asset is found");
    entries.emplace(name, AssetBundle::Entry{*bundle->KindOf(name), *bundle->Find(name)});
    assets.emplace(name, *bundle->Find(name));
  }
  const auto written = scriptForm ? AssetBundle::Serialize(assets) : AssetBundle::Serialize(bundle->name(), entries);
  fuzz::Check(written.size() == size, "a bundle written again has the size it was read from");
  auto again = AssetBundle::FromBytes(written, error);
  fuzz::Check(again && again->GetAllAssetNames() == bundle->GetAllAssetNames(), "a written bundle reads back");
  fuzz::Check(again->name() == bundle->name(), "the bundle name reads back");
  for (const auto& [name, entry] : entries) {
    fuzz::Check(*again->Find(name) == entry.data, "each asset reads back whole");
    fuzz::Check(again->KindOf(name) == entry.kind, "each asset keeps its kind");
  }
  return 0;
}
