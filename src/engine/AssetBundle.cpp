/*
 * Reads and writes a bundle of named byte blobs. The layout is the magic, a version and an asset
 * count of 32 bits each, then for each asset a 32-bit name length, the name, a 64-bit data length
 * and the data, with numbers little endian. FromBytes and Serialize must stay in step. One asset
 * "a" with 3 bytes takes 16 + 4 + 1 + 8 + 3 = 32 bytes.
 */
#include "engine/AssetBundle.h"

#include <cstring>

#include "engine/Files.h"

namespace engine {
namespace {

constexpr char kMagic[8] = {'H', 'F', 'B', 'U', 'N', 'D', 'L', 'E'};
constexpr std::uint32_t kFormatVersion = 1;

// Walks over bytes it does not own. `offset_` never passes the end, so the subtractions below
// cannot wrap around.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  template <class T>
  bool Read(T& value) {
    // On failure neither `value` nor the offset changes.
    if (bytes_.size() - offset_ < sizeof(T)) return false;
    value = 0;
    // Lowest byte first: 2C 01 00 00 becomes 0x2C + 0x100 = 300.
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(bytes_[offset_ + i]) << (8 * i);
    offset_ += sizeof(T);
    return true;
  }
  std::span<const std::uint8_t> Take(std::uint64_t size) {
    // Too large a size gives an empty span, just as a size of zero does, so callers ask Has first.
    if (bytes_.size() - offset_ < size) return {};
    auto part = bytes_.subspan(offset_, size);
    offset_ += size;
    return part;
  }
  // Compares with what is left instead of adding to the offset, so a huge length cannot overflow.
  bool Has(std::uint64_t size) const { return bytes_.size() - offset_ >= size; }
  bool AtEnd() const { return offset_ == bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
};

template <class T>
void Append(std::vector<std::uint8_t>& out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::shared_ptr<AssetBundle> AssetBundle::FromBytes(std::span<const std::uint8_t> bytes, std::string& error) {
  // The size test comes first so that memcmp does not read past the input.
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    error = "not a bundle";
    return nullptr;
  }
  Reader reader(bytes.subspan(sizeof kMagic));
  std::uint32_t version = 0, count = 0;
  if (!reader.Read(version) || version != kFormatVersion) {
    error = "unsupported bundle format version " + std::to_string(version);
    return nullptr;
  }
  if (!reader.Read(count)) {
    error = "truncated bundle header";
    return nullptr;
  }
  Assets assets;
  // Nothing is reserved from `count`, so an excessive count simply fails once the bytes run out.
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t nameLength = 0;
    std::uint64_t dataLength = 0;
    if (!reader.Read(nameLength) || !reader.Has(nameLength)) {
      error = "truncated asset name";
      return nullptr;
    }
    auto name = reader.Take(nameLength);
    if (!reader.Read(dataLength) || !reader.Has(dataLength)) {
      error = "truncated asset data";
      return nullptr;
    }
    auto data = reader.Take(dataLength);
    std::string key(name.begin(), name.end());
    // Copies the data, so the bundle does not depend on the input buffer.
    if (!assets.emplace(key, std::vector<std::uint8_t>(data.begin(), data.end())).second) {
      error = "asset \"" + key + "\" occurs twice";
      return nullptr;
    }
  }
  if (!reader.AtEnd()) {
    error = "bytes after the last asset";
    return nullptr;
  }
  return std::make_shared<AssetBundle>(std::move(assets));
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, std::string& error) {
  auto bytes = files::ReadBytes(path);
  if (!bytes) {
    error = path + ": cannot read";
    return nullptr;
  }
  auto bundle = FromBytes(*bytes, error);
  // Puts the path in front of the parser's reason, as in "path: not a bundle".
  if (!bundle) error = path + ": " + error;
  return bundle;
}

std::vector<std::uint8_t> AssetBundle::Serialize(const Assets& assets) {
  std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
  Append(out, kFormatVersion);
  // The count and each name length must fit in 32 bits.
  Append(out, static_cast<std::uint32_t>(assets.size()));
  for (auto& [name, data] : assets) {
    Append(out, static_cast<std::uint32_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    Append(out, static_cast<std::uint64_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

AssetBundle::AssetBundle(Assets assets) {
  for (auto& [name, data] : assets) entries_.emplace(name, Entry{AssetKind::Bytes, std::move(data)});
}

AssetBundle::~AssetBundle() = default;

const std::vector<std::uint8_t>* AssetBundle::Find(const std::string& name) const {
  auto it = entries_.find(name);
  // Points into the bundle's own entry. An empty asset gives a pointer to an empty vector, and
  // only an unknown name gives nullptr.
  return it == entries_.end() ? nullptr : &it->second.data;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  for (auto& [name, entry] : entries_) names.push_back(name);
  return names;
}

}  // namespace engine
