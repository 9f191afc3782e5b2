/*
 * Reads and writes bundles of named assets, makes objects from them on demand, and keeps the set
 * of loaded bundles. FromBytes checks the whole layout and stores raw entries; LoadAsset later
 * turns one into an object through MakeAsset and remembers it in made_ under its lower-case name,
 * so later requests share it. Object templates refer to other assets through ResolveReference,
 * which searches the loaded set and then Resources, while font makers reach assets of their own
 * bundle through a sibling function. SwapIn replaces contents while keeping made objects where it
 * can, and Unload ends the bundle's ability to make new ones.
 */
#include "engine/assets/AssetBundle.h"

#include <algorithm>
#include <cstring>

#include "engine/assets/AssetBundleManifest.h"
#include "engine/audio/AudioClip.h"
#include "engine/assets/Content.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/ByteOrder.h"
#include "engine/core/ClientContext.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

// Exactly eight characters with no terminating zero, so sizeof gives the length to write and
// compare.
constexpr char kMagic[8] = {'H', 'F', 'B', 'U', 'N', 'D', 'L', 'E'};
// Script bundles are still written in the first version: they carry neither
// a name nor kinds, and every reader of them reads it.
constexpr std::uint32_t kScriptVersion = 1;
// The layout is the magic, the version, the bundle's name and the asset count, then for each asset
// its name, a kind byte, a 64-bit length and the data.
constexpr std::uint32_t kFormatVersion = 2;
// Bounds the kind byte on reading. A kind added to the enum after this one is refused by FromBytes
// until this constant moves with it.
constexpr auto kLastKind = static_cast<std::uint8_t>(AssetKind::BitmapFont);
constexpr std::string_view kBundleExtension = ".bundle3d";

// A cursor over the bytes. offset_ never passes the end, so the subtractions below cannot wrap,
// even for a huge length taken from the data.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  template <class T>
  bool Read(T& value) {
    // When too few bytes remain, neither the value nor the position changes.
    if (bytes_.size() - offset_ < sizeof(T)) return false;
    value = LoadLittle<T>(bytes_.data() + offset_);
    offset_ += sizeof(T);
    return true;
  }
  // A length-prefixed text; false when the bytes end first.
  bool ReadText(std::string& text) {
    std::uint32_t length = 0;
    if (!Read(length) || !Has(length)) return false;
    auto part = Take(length);
    text.assign(part.begin(), part.end());
    return true;
  }
  // Returns an empty span both for a size of 0 and when the bytes run out, so callers test Has
  // first to tell the two apart.
  std::span<const std::uint8_t> Take(std::uint64_t size) {
    if (bytes_.size() - offset_ < size) return {};
    auto part = bytes_.subspan(offset_, size);
    offset_ += size;
    return part;
  }
  bool Has(std::uint64_t size) const { return bytes_.size() - offset_ >= size; }
  bool AtEnd() const { return offset_ == bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
};

// The counterpart of ReadText: "abc" becomes a four-byte length of 3 and three letters, seven
// bytes in all.
void AppendText(std::vector<std::uint8_t>& out, std::string_view text) {
  AppendLittle(out, static_cast<std::uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// Must stay in step with FromBytes, field by field. In version 1 the bundle's name and the kinds
// are dropped without notice.
std::vector<std::uint8_t> Write(std::uint32_t version, std::string_view bundleName,
                                const AssetBundle::Entries& entries) {
  std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
  AppendLittle(out, version);
  if (version >= 2) AppendText(out, bundleName);
  AppendLittle(out, static_cast<std::uint32_t>(entries.size()));
  for (auto& [name, entry] : entries) {
    AppendText(out, name);
    if (version >= 2) AppendLittle(out, static_cast<std::uint8_t>(entry.kind));
    AppendLittle(out, static_cast<std::uint64_t>(entry.data.size()));
    out.insert(out.end(), entry.data.begin(), entry.data.end());
  }
  return out;
}

// Works byte by byte. Taking each as unsigned char matters, as std::tolower is undefined for the
// negative values a plain char may hold.
std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

// The loaded set holds its bundles until they are unloaded.
struct LoadedBundles {
  // The transparent comparison lets FindLoaded search with a string_view without building a
  // string.
  std::map<std::string, std::shared_ptr<AssetBundle>, std::less<>> value;
};

// The set belongs to the current ClientContext, so which bundles count as loaded depends on the
// context in force at the call.
std::map<std::string, std::shared_ptr<AssetBundle>, std::less<>>& Loaded() { return ClientContext::Current().Get<LoadedBundles>().value; }

// The makers of the kinds that layers above read: a description of the
// program's code, like the class registry, set once as its classes are.
std::map<AssetKind, AssetMaker>& Makers() {
  // Made on first use, so SetMaker works even when called while other static objects are still
  // being set up.
  static std::map<AssetKind, AssetMaker> makers;
  return makers;
}

}  // namespace

// Accepts bytes only if they fit the layout to the last one; otherwise returns null with a reason.
// Asset contents are not decoded here, so a damaged texture shows up in LoadAsset.
std::shared_ptr<AssetBundle> AssetBundle::FromBytes(std::span<const std::uint8_t> bytes, std::string& error) {
  // The size is tested first, so the comparison never reads past a short input.
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    error = "not a bundle";
    return nullptr;
  }
  Reader reader(bytes.subspan(sizeof kMagic));
  std::uint32_t version = 0, count = 0;
  if (!reader.Read(version) || version < kScriptVersion || version > kFormatVersion) {
    error = "unsupported bundle format version " + std::to_string(version);
    return nullptr;
  }
  std::string bundleName;
  // A version 1 bundle keeps an empty name, and AddLoaded refuses it for that.
  if (version >= 2 && !reader.ReadText(bundleName)) {
    error = "truncated bundle name";
    return nullptr;
  }
  if (!reader.Read(count)) {
    error = "truncated bundle header";
    return nullptr;
  }
  Entries entries;
  // Nothing is reserved from the count: one larger than the data holds ends at the first asset
  // that cannot be read.
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string name;
    if (!reader.ReadText(name)) {
      error = "truncated asset name";
      return nullptr;
    }
    // Stays 0 for version 1, which stores no kinds.
    std::uint8_t kind = 0;
    if (version >= 2) {
      if (!reader.Read(kind)) {
        error = "truncated asset kind of \"" + name + "\"";
        return nullptr;
      }
      if (kind > kLastKind) {
        error = "asset \"" + name + "\" has the unknown kind " + std::to_string(kind);
        return nullptr;
      }
    }
    std::uint64_t dataLength = 0;
    // Has must come before Take, whose empty result would make a truncated asset look like an
    // empty one.
    if (!reader.Read(dataLength) || !reader.Has(dataLength)) {
      error = "truncated asset data of \"" + name + "\"";
      return nullptr;
    }
    auto data = reader.Take(dataLength);
    Entry entry{static_cast<AssetKind>(kind), std::vector<std::uint8_t>(data.begin(), data.end())};
    // The emplace fails on a name already present, and the whole bundle is refused rather than one
    // asset hiding the other.
    if (!entries.emplace(name, std::move(entry)).second) {
      error = "asset \"" + name + "\" occurs twice";
      return nullptr;
    }
  }
  if (!reader.AtEnd()) {
    error = "bytes after the last asset";
    return nullptr;
  }
  return std::make_shared<AssetBundle>(std::move(bundleName), std::move(entries));
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, std::string& error) {
  auto bytes = files::ReadBytes(path);
  if (!bytes) {
    error = path + ": cannot read";
    return nullptr;
  }
  // The path is put in front of FromBytes' reason, since that function does not know where the
  // bytes came from.
  auto bundle = FromBytes(*bytes, error);
  if (!bundle) error = path + ": " + error;
  return bundle;
}

std::vector<std::uint8_t> AssetBundle::Serialize(const Assets& assets) {
  Entries entries;
  // The kind only fills the entry; version 1 does not write it.
  for (auto& [name, data] : assets) entries.emplace(name, Entry{AssetKind::Bytes, data});
  return Write(kScriptVersion, {}, entries);
}

std::vector<std::uint8_t> AssetBundle::Serialize(std::string_view bundleName, const Entries& entries) {
  return Write(kFormatVersion, bundleName, entries);
}

AssetBundle::AssetBundle(std::string name, Entries entries) : name_(std::move(name)), entries_(std::move(entries)) {}

AssetBundle::AssetBundle(Assets assets) {
  for (auto& [name, data] : assets) entries_.emplace(name, Entry{AssetKind::Bytes, std::move(data)});
}

AssetBundle::~AssetBundle() = default;

// The pointer looks into entries_, so it must not be kept across SwapIn, which may erase or
// overwrite the entry. It still works after Unload, which leaves the entries alone.
const std::vector<std::uint8_t>* AssetBundle::Find(const std::string& name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second.data;
}

std::optional<AssetKind> AssetBundle::KindOf(const std::string& name) const {
  auto it = entries_.find(name);
  if (it == entries_.end()) return std::nullopt;
  return it->second.kind;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  for (auto& [name, entry] : entries_) names.push_back(name);
  return names;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
  std::vector<std::string> names;
  for (auto& [name, entry] : entries_)
    if (entry.kind == AssetKind::Scene) names.push_back(name);
  return names;
}

bool AssetBundle::isStreamedSceneAssetBundle() const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [](auto& item) { return item.second.kind == AssetKind::Scene; });
}

// Returns the object made earlier or makes it now, and logs and returns null on failure. Names
// match without regard to case, so "Icon" and "icon" give the same object when one entry matches
// both.
std::shared_ptr<Object> AssetBundle::LoadAsset(const std::string& name) {
  const std::string key = Lower(name);
  if (auto made = made_.find(key); made != made_.end()) return made->second;
  const std::string what = "asset \"" + name + "\" of bundle \"" + name_ + "\"";
  if (unloaded_) {
    Log::Error(what + ": the bundle is unloaded");
    return nullptr;
  }
  // The exact spelling is tried first; the scan that lowers every name runs only when that fails.
  auto entry = entries_.find(name);
  if (entry == entries_.end())
    entry = std::find_if(entries_.begin(), entries_.end(), [&](auto& item) { return Lower(item.first) == key; });
  if (entry == entries_.end()) {
    Log::Error(what + ": no such asset");
    return nullptr;
  }
  // A template that refers to itself, directly or through others, would be read without end.
  if (std::find(making_.begin(), making_.end(), key) != making_.end()) {
    Log::Error(what + ": it refers to itself through its asset references");
    return nullptr;
  }
  // Making an asset may come back here through its references, so the key is listed for as long as
  // that lasts. If a refers to b and b to a, the list holds a and b when a is asked for again, and
  // that request gets null.
  making_.push_back(key);
  std::string error;
  auto sibling = [this](std::string_view asset) { return LoadAsset(std::string(asset)); };
  std::shared_ptr<Object> asset =
      MakeAsset(entry->second.kind, entry->first, entry->second.data, &AssetBundle::ResolveReference, sibling, error);
  making_.pop_back();
  // A failure is not remembered, so the next request tries again.
  if (!asset) {
    Log::Error(what + ": " + error);
    return nullptr;
  }
  made_.emplace(key, asset);
  return asset;
}

// Makes a new object from the bytes without touching made_, which lets SwapIn build a replacement
// beside the old one. Object templates use `resolve`, and font makers get `sibling`.
std::shared_ptr<Object> AssetBundle::MakeAsset(AssetKind kind, const std::string& name,
                                               std::span<const std::uint8_t> data, const AssetResolver& resolve,
                                               const AssetResolver& sibling, std::string& error) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  switch (kind) {
    case AssetKind::Bytes:
    case AssetKind::Text: return std::make_shared<TextAsset>(name, std::vector<std::uint8_t>(data.begin(), data.end()));
    case AssetKind::Texture:
      if (auto texture = Texture2D::Decode(data, error)) {
        texture->name = name;
        return texture;
      }
      return nullptr;
    case AssetKind::ObjectTemplate:
      // ReadObjectTemplate reports faults by throwing; they become the null and error string that
      // the other kinds use.
      try {
        return ReadObjectTemplate(text, resolve);
      } catch (const ContentError& e) {
        error = e.what();
        return nullptr;
      }
    case AssetKind::Scene: error = "a scene is not an asset: load it with SceneManager"; return nullptr;
    case AssetKind::Manifest: return AssetBundleManifest::Parse(text, error);
    case AssetKind::AudioClip: return AudioClip::Decode(data, name, error);
    // Fonts are read by a layer above, so without an earlier SetMaker for the kind the asset
    // cannot be made.
    case AssetKind::Font:
    case AssetKind::BitmapFont: {
      auto maker = Makers().find(kind);
      if (maker == Makers().end()) {
        error = "no font reader in this program";
        return nullptr;
      }
      return maker->second(name, data, sibling, error);
    }
  }
  error = "unknown kind";
  return nullptr;
}

void AssetBundle::SetMaker(AssetKind kind, AssetMaker maker) { Makers()[kind] = maker; }

// The request comes back at once and the load runs later on the main thread. The posted function
// holds the bundle and the request, so both outlive a caller that lets go of them. The bundle
// itself must be owned by a shared_ptr.
std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string name) {
  auto request = std::make_shared<AssetBundleRequest>();
  auto self = std::static_pointer_cast<AssetBundle>(shared_from_this());
  Engine::Current().PostToMainThread([self, request, name = std::move(name)] {
    // Set before Finish, so a finished request already has its result; a failed load finishes too,
    // with null.
    request->asset_ = self->LoadAsset(name);
    request->Finish();
  });
  return request;
}

namespace {

// Moves `fresh` into `made` when both are of that class; false otherwise.
bool ChangeInPlace(Object& made, Object& fresh) {
  // Changing the object itself, not the pointer in made_, lets everyone who already holds it see
  // the new contents.
  if (auto *texture = dynamic_cast<Texture2D*>(&made), *source = dynamic_cast<Texture2D*>(&fresh); texture && source) {
    texture->ReplacePixels(*source);
    return true;
  }
  if (auto *text = dynamic_cast<TextAsset*>(&made), *source = dynamic_cast<TextAsset*>(&fresh); text && source) {
    text->SetBytes(source->bytes());
    return true;
  }
  if (auto *manifest = dynamic_cast<AssetBundleManifest*>(&made), *source = dynamic_cast<AssetBundleManifest*>(&fresh);
      manifest && source) {
    manifest->SetBundles(*source);
    return true;
  }
  if (auto *root = dynamic_cast<GameObject*>(&made), *source = dynamic_cast<GameObject*>(&fresh); root && source) {
    root->SwapTemplate(*source);  // `fresh` now holds the old tree and goes with it
    return true;
  }
  // Reached, for example, when a text has become a texture. SwapIn then forgets the old object,
  // and the next LoadAsset makes a new one.
  return false;
}

}  // namespace

// Takes over the contents of `fresh` and returns the sorted names of assets removed, added or
// changed. The first loop drops what `fresh` lacks, the second brings in what differs.
std::vector<std::string> AssetBundle::SwapIn(const AssetBundle& fresh) {
  std::vector<std::string> changed;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (fresh.entries_.contains(it->first)) {
      ++it;
      continue;
    }
    // The name is copied before the erase below destroys the key it comes from.
    changed.push_back(it->first);
    made_.erase(Lower(it->first));
    it = entries_.erase(it);
  }
  for (const auto& [name, entry] : fresh.entries_) {
    auto old = entries_.find(name);
    // The same kind and bytes mean there is nothing to do, and the name is not reported.
    if (old != entries_.end() && old->second.kind == entry.kind && old->second.data == entry.data) continue;
    auto made = made_.find(Lower(name));
    // Only an asset already made needs a new object now; for the others it is enough to replace
    // the entry.
    if (made != made_.end()) {
      std::string error;
      auto sibling = [this](std::string_view asset) { return LoadAsset(std::string(asset)); };
      auto asset = MakeAsset(entry.kind, name, entry.data, &AssetBundle::ResolveReference, sibling, error);
      // The entry has not been replaced yet, so after a failure the old object and old bytes still
      // belong together, and the name is not reported as changed.
      if (!asset) {
        Log::Error("asset \"" + name + "\" of bundle \"" + name_ + "\" stays as it was: " + error);
        continue;
      }
      if (!ChangeInPlace(*made->second, *asset)) made_.erase(made);
    }
    entries_[name] = entry;
    changed.push_back(name);
  }
  std::sort(changed.begin(), changed.end());
  return changed;
}

// A second call does nothing, whatever its argument, so the first one decides what becomes of the
// made objects.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  if (unloaded_) return;
  unloaded_ = true;
  // The loaded set may hold the last reference to this bundle.
  auto keep = weak_from_this().lock();
  // The pointer is compared as well as the name, because a different bundle of the same name may
  // be the loaded one.
  if (auto it = Loaded().find(name_); it != Loaded().end() && it->second.get() == this) Loaded().erase(it);
  // Moved out so that the bundle no longer lists them while they are dealt with; the clear is
  // there because a moved-from map has no guaranteed contents.
  auto made = std::move(made_);
  made_.clear();
  // The made objects outlive the bundle here, handed to Resources instead of being destroyed.
  if (!unloadAllLoadedObjects) {
    std::vector<std::shared_ptr<Object>> assets;
    for (auto& [name, asset] : made) assets.push_back(std::move(asset));
    Resources::KeepUnloaded(std::move(assets));
    return;
  }
  // Object trees are destroyed explicitly, which needs a running Engine; other assets just lose
  // this reference and live on if someone else holds one.
  for (auto& [name, asset] : made)
    if (auto* root = dynamic_cast<GameObject*>(asset.get()); root && Engine::Exists())
      Engine::Current().DestroyImmediate(root);
}

bool AssetBundle::AddLoaded(const std::shared_ptr<AssetBundle>& bundle, std::string& error) {
  if (!bundle || bundle->name().empty()) {
    error = "only a named bundle can be loaded";
    return false;
  }
  if (bundle->unloaded()) {
    error = "bundle \"" + bundle->name() + "\" was unloaded";
    return false;
  }
  // Adding the same bundle twice succeeds and changes nothing, while a different bundle under a
  // taken name is refused.
  auto [it, added] = Loaded().emplace(bundle->name(), bundle);
  if (!added && it->second != bundle) {
    error = "another bundle \"" + bundle->name() + "\" is already loaded";
    return false;
  }
  return true;
}

// The set keeps ownership, so the pointer is good only while the bundle stays loaded or is held
// elsewhere.
AssetBundle* AssetBundle::FindLoaded(std::string_view bundleName) {
  auto it = Loaded().find(bundleName);
  return it == Loaded().end() ? nullptr : it->second.get();
}

std::vector<AssetBundle*> AssetBundle::AllLoaded() {
  std::vector<AssetBundle*> all;
  for (auto& [name, bundle] : Loaded()) all.push_back(bundle.get());
  return all;
}

// The last slash divides bundle from asset: "UI/Icons/Star" looks for the loaded bundle
// "ui/icons.bundle3d" and its asset "star". The bundle's own name must therefore be in lower case
// to be found. Once the bundle is found its answer is final, even null.
std::shared_ptr<Object> AssetBundle::ResolveReference(std::string_view reference) {
  const std::string lower = Lower(reference);
  if (auto slash = lower.rfind('/'); slash != std::string::npos) {
    std::string bundleName = lower.substr(0, slash) + std::string(kBundleExtension);
    if (AssetBundle* bundle = FindLoaded(bundleName)) return bundle->LoadAsset(lower.substr(slash + 1));
  }
  // Reached without a slash or when no such bundle is loaded; the reference is passed on in its
  // original case.
  return Resources::Load(std::string(reference));
}

}  // namespace engine
