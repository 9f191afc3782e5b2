#pragma once
// A bundle: named, typed assets packed into one file (".bundle3d"). Script
// bundles hold script texts as plain bytes; asset bundles hold the content
// of an area: object templates, scenes, textures, text, bytes and manifests.
//
// Layout, all integers little-endian:
//   "HFBUNDLE"                 8 bytes
//   u32 format version         2 (version 1, without name and kinds, is still read)
//   u32 bundle name length, bundle name (UTF-8)          version 2 only
//   u32 asset count
//   per asset: u32 name length, name (UTF-8),
//              u8 kind (AssetKind)                       version 2 only
//              u64 data length, data
// Names are unique within a bundle; assets are stored in name order.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Content.h"
#include "engine/core/Routine.h"
#include "engine/reflect/Object.h"

namespace engine {

enum class AssetKind : std::uint8_t {
  Bytes = 0,           // TextAsset (bytes)
  Text = 1,            // TextAsset (UTF-8 text)
  Texture = 2,         // Texture2D, stored as PNG or JPEG
  ObjectTemplate = 3,  // a template GameObject tree, stored as content JSON (Content.h)
  Scene = 4,           // a scene, stored as content JSON; loaded through SceneManager
  Manifest = 5,        // AssetBundleManifest, stored as JSON
  AudioClip = 6,       // AudioClip, stored as a WAV or Ogg Vorbis file
  Font = 7,            // an outline font (UIFont), stored as a TrueType or OpenType file
  BitmapFont = 8,      // a bitmap font (UIFont), stored as its glyph table naming a texture of the bundle
};

// Makes an asset of a kind that a layer above this one reads (fonts: the UI
// toolkit's text) from its bytes; `sibling` gives another asset of the same
// bundle by name. nullptr, with `error` set, when the bytes are no such asset.
using AssetMaker = std::shared_ptr<Object> (*)(const std::string& name, std::span<const std::uint8_t> data,
                                               const AssetResolver& sibling, std::string& error);

class AssetBundleRequest;

class AssetBundle : public Object {
 public:
  struct Entry {
    AssetKind kind = AssetKind::Bytes;
    std::vector<std::uint8_t> data;
  };
  using Entries = std::map<std::string, Entry>;
  // Script bundles: bytes by name.
  using Assets = std::map<std::string, std::vector<std::uint8_t>>;

  // Parses a bundle file's bytes; nothing, with `error` set, when they are not one.
  static std::shared_ptr<AssetBundle> FromBytes(std::span<const std::uint8_t> bytes, std::string& error);
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, std::string& error);
  // The file form of a script bundle (every asset of kind Bytes, no name).
  static std::vector<std::uint8_t> Serialize(const Assets& assets);
  // The file form of an asset bundle named `bundleName` ("ui/main/login.bundle3d").
  static std::vector<std::uint8_t> Serialize(std::string_view bundleName, const Entries& entries);

  AssetBundle(std::string name, Entries entries);
  explicit AssetBundle(Assets assets);
  ~AssetBundle() override;

  // The name the pack tool gave it; empty for script bundles.
  const std::string& name() const { return name_; }
  bool Contains(const std::string& name) const { return entries_.contains(name); }
  // The asset's stored bytes, or nullptr.
  const std::vector<std::uint8_t>* Find(const std::string& name) const;
  std::optional<AssetKind> KindOf(const std::string& name) const;
  std::vector<std::string> GetAllAssetNames() const;
  // Names of the scenes it holds.
  std::vector<std::string> GetAllScenePaths() const;
  bool isStreamedSceneAssetBundle() const;

  // Main thread, for a loaded bundle. The asset of that name (matched without
  // regard to case), made from its bytes on first use and the same object on
  // every later call: a TextAsset, Texture2D, template GameObject (owning its
  // tree; see Content.h), AssetBundleManifest, AudioClip or font (UIFont). Scenes are not assets: load
  // them with SceneManager. nullptr, with the reason logged, when the bundle
  // has no such asset or its bytes cannot be read.
  std::shared_ptr<Object> LoadAsset(const std::string& name);
  // The same, finished at the start of a later frame.
  std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string name);
  // An asset of `kind` made from its bytes, as LoadAsset makes it: asset
  // references in it through `resolve`, other assets of its bundle through
  // `sibling`. nullptr, with `error` set, when the bytes are no such asset.
  // The pack tool checks every asset with it.
  static std::shared_ptr<Object> MakeAsset(AssetKind kind, const std::string& name, std::span<const std::uint8_t> data,
                                           const AssetResolver& resolve, const AssetResolver& sibling,
                                           std::string& error);
  // The maker of a kind this layer cannot read itself; the layer that reads it
  // sets it when it describes its classes.
  static void SetMaker(AssetKind kind, AssetMaker maker);

  // Takes the assets of `fresh` (the same bundle packed again) whose bytes
  // differ, and gives their names. An asset already made is changed in place
  // where its holders can see it: a texture takes the new pixels, a text or
  // bytes asset the new bytes, a manifest the new table, a template the new
  // tree (for the copies made from now on). A sound or font already made
  // stays with its holders; the next LoadAsset makes the new one. An asset
  // whose new bytes cannot be made is logged and stays as it was.
  std::vector<std::string> SwapIn(const AssetBundle& fresh);
  // The assets made so far, by lower-cased name.
  const std::map<std::string, std::shared_ptr<Object>>& madeAssets() const { return made_; }

  // Leaves the loaded set. With unloadAllLoadedObjects every asset made from
  // it is destroyed (templates read as destroyed, textures are released);
  // without, the assets made so far stay usable and are handed to Resources
  // until nothing uses them (Resources::UnloadUnusedAssets). Clones and scene
  // objects made from its assets are never touched. A second call does nothing.
  void Unload(bool unloadAllLoadedObjects);
  bool unloaded() const { return unloaded_; }

  // The loaded set, by bundle name: what asset references resolve against.
  // Adding a bundle whose name is already loaded fails with `error` set.
  static bool AddLoaded(const std::shared_ptr<AssetBundle>& bundle, std::string& error);
  static AssetBundle* FindLoaded(std::string_view bundleName);
  static std::vector<AssetBundle*> AllLoaded();
  // The asset a content reference names: "ui/common/icon" is the asset "icon"
  // of the loaded bundle "ui/common.bundle3d"; a reference without a loaded
  // bundle is looked up in the built-in resources. nullptr when none has it.
  static std::shared_ptr<Object> ResolveReference(std::string_view reference);

 private:
  std::string name_;
  Entries entries_;
  std::map<std::string, std::shared_ptr<Object>> made_;  // by lower-cased asset name
  std::vector<std::string> making_;                      // the assets being made, whose references are read
  bool unloaded_ = false;
};

// An asynchronous LoadAsset.
class AssetBundleRequest : public AsyncOperation {
 public:
  // Set once done; nullptr when the asset could not be made.
  const std::shared_ptr<Object>& asset() const { return asset_; }

 private:
  friend class AssetBundle;
  std::shared_ptr<Object> asset_;
};

}  // namespace engine
