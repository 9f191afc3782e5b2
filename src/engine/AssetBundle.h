#pragma once
// A bundle: named assets packed into one file (".bundle3d"). Script bundles
// hold script texts; asset bundles hold the content of an area.
//
// Layout, all integers little-endian:
//   "HFBUNDLE"                 8 bytes
//   u32 format version         1
//   u32 asset count
//   per asset: u32 name length, name (UTF-8), u64 data length, data
// Names are unique within a bundle.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AssetBundle {
 public:
  using Assets = std::map<std::string, std::vector<std::uint8_t>>;

  // Parses a bundle file's bytes; nothing, with `error` set, when they are not one.
  static std::shared_ptr<AssetBundle> FromBytes(std::span<const std::uint8_t> bytes, std::string& error);
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, std::string& error);
  // The file form of a set of assets.
  static std::vector<std::uint8_t> Serialize(const Assets& assets);

  explicit AssetBundle(Assets assets) : assets_(std::move(assets)) {}

  bool Contains(const std::string& name) const { return assets_.contains(name); }
  // The asset's bytes, or nullptr.
  const std::vector<std::uint8_t>* Find(const std::string& name) const;
  std::vector<std::string> GetAllAssetNames() const;

 private:
  Assets assets_;
};

}  // namespace engine
