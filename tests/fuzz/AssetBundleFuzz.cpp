// The bundle reader (engine::AssetBundle::FromBytes): what it reads, written
// again, reads back to the same assets and has the size of the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/AssetBundle.h"

using engine::AssetBundle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto bundle = AssetBundle::FromBytes({data, size}, error);
  if (!bundle) {
    fuzz::Check(!error.empty(), "a refused bundle says why");
    return 0;
  }
  AssetBundle::Assets assets;
  for (const std::string& name : bundle->GetAllAssetNames()) {
    fuzz::Check(bundle->Contains(name) && bundle->Find(name), "every listed asset is found");
    assets.emplace(name, *bundle->Find(name));
  }
  const auto written = AssetBundle::Serialize(assets);
  fuzz::Check(written.size() == size, "a bundle written again has the size it was read from");
  auto again = AssetBundle::FromBytes(written, error);
  fuzz::Check(again && again->GetAllAssetNames() == bundle->GetAllAssetNames(), "a written bundle reads back");
  for (const auto& [name, bytes] : assets) fuzz::Check(*again->Find(name) == bytes, "each asset reads back whole");
  return 0;
}
