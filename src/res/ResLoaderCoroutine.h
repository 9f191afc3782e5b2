#pragma once
// The asset-bundle loader: loads bundles with their dependencies, counts
// references per bundle, unloads a bundle with its dependencies when its
// last reference goes, and loads scene bundles. One component per client,
// on an object of its own kept across scene changes; its work runs in
// routines, so all of it is on the main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/io/Loader.h"
#include "engine/reflect/Object.h"
#include "patch/OriginalResInfo.h"

namespace engine {
class AssetBundle;
class AssetBundleManifest;
}  // namespace engine

namespace ResMgr {

// The areas with a manifest of their own; every other bundle belongs to "patch".
struct PackArea {
  static const std::vector<std::string> areaList;  // "avatar/", "scenes/", "ui/"
};

struct DependsInfo {
  std::string _ex;        // area prefix, empty for the main manifest
  std::string _realPath;  // the bundle as its manifest names it
  std::shared_ptr<engine::AssetBundleManifest> _manifest;
  std::vector<std::string> _deps;  // all dependencies, relative to the area
};

struct AssetInfo {
  DependsInfo dependsInfo;
  std::shared_ptr<engine::AssetBundle> ab;
  std::map<std::string, std::shared_ptr<engine::Object>> assets;
  std::int32_t refCount = 0;
  bool err = false;
  bool beingWWW = false;
  bool isDependTexture = false;
};

// One load request. Completion runs OnComplete (ResLoadInfoParam adds the callback).
class ResLoadInfo : public std::enable_shared_from_this<ResLoadInfo> {
 public:
  virtual ~ResLoadInfo() = default;

  std::string abName;
  std::optional<std::vector<std::string>> assetNames;
  std::shared_ptr<AssetInfo> assetInfo;

  // The loaded asset of that name, or nullptr.
  std::shared_ptr<engine::Object> FindAsset(const std::string& name) const;
  virtual void OnComplete() {}
};

template <class T>
class ResLoadInfoParam final : public ResLoadInfo {
 public:
  std::function<void(ResLoadInfo&, T&)> callBack;
  T param;

  void OnComplete() override {
    if (callBack) callBack(*this, param);
  }
};

class ResLoaderCoroutine final : public engine::Component {
 public:
  // Reports of loads to scripts (the request manager reads it); the current client's.
  static bool& bStatistics();

  // The current client's loader, created on first use; nullptr without a running engine.
  static ResLoaderCoroutine* Instance();
  // The loader if one exists, never creating it.
  static ResLoaderCoroutine* Existing();

  // Loads the manifests (or the original resource index), then onOk(true).
  void Init(std::function<void(bool)> onOk, const std::string& mainfestPath);

  template <class T>
  std::shared_ptr<ResLoadInfo> LoadRes(const std::string& path, const std::string& name, T param,
                                       std::function<void(ResLoadInfo&, T&)> callBack) {
    auto request = std::make_shared<ResLoadInfoParam<T>>();
    request->abName = GetRealAssetPath(path);
    request->assetNames = std::vector<std::string>{name};
    request->param = std::move(param);
    request->callBack = std::move(callBack);
    StartRoutine(WaitForLoading(request));
    return request;
  }
  // Releases a request, or cancels it while it is loading.
  void UnLoadAsset(const std::shared_ptr<ResLoadInfo>& toLoad);
  void UnLoad(const std::string& abName, const std::shared_ptr<AssetInfo>& info);

  std::shared_ptr<AssetInfo> isAbReady(const std::string& abName);
  std::shared_ptr<AssetInfo> isAbReady(const std::string& abName, const DependsInfo& dependsInfo);
  // Nothing (the failure logged) when the bundle's area has no manifest.
  std::optional<DependsInfo> GetDependsInfo(const std::string& abName) const;
  std::shared_ptr<engine::AssetBundleManifest> GetManiFest(const std::string& path, std::string& ex) const;
  static std::string GetRealAssetPath(const std::string& abName);

  // Loads a scene bundle and its scene; completeFun(failed) when done.
  void LoadScene(const std::string& name, std::function<void(bool)> completeFun);

  int abCount() const { return static_cast<int>(mAbInfo.size()); }
  std::string abLog() const;
  void PrintUsingState() const;

  // Where a bundle or manifest file is fetched from, by its relative name:
  // the package or the data directory; a development web server may stand in.
  std::function<std::string(const std::string&)> locate;

  const std::map<std::string, std::shared_ptr<AssetInfo>>& bundles() const { return mAbInfo; }
  bool sceneLoading() const { return m_sceneLoading; }

 protected:
  void Awake() override;

 private:
  engine::Routine LoadManifests(std::function<void(bool)> onOk);
  engine::Routine LoadFile(std::string path, std::function<void(engine::LoadRequest&)> complete);
  engine::Routine WaitForLoading(std::shared_ptr<ResLoadInfo> toLoad);
  // Fetches the entry's bundle through the bundle cache into its `ab`; the
  // fetch's error text when it failed.
  engine::Routine FetchBundle(std::string abName, std::shared_ptr<AssetInfo> info, std::string* error);
  engine::Routine SceneRoutine(std::string name, std::function<void(bool)> completeFun);
  engine::Routine SceneUnit(std::string name, bool bDepend);
  void ReleaseSceneDepends();

  Holmfast::OriginalResInfo m_ResInfo;
  std::map<std::string, std::shared_ptr<engine::AssetBundleManifest>> m_maniFests;
  std::vector<std::shared_ptr<engine::AssetBundle>> m_maniFestabs;
  std::map<std::string, std::shared_ptr<AssetInfo>> mAbInfo;
  std::set<std::shared_ptr<ResLoadInfo>> mLoading;
  bool m_loadFaild = false;
  bool m_sceneLoading = false;
  std::map<std::string, std::shared_ptr<AssetInfo>> m_sceneDepend;
  std::string _lastApplaySceneName;
  std::function<void(bool)> _lastApplaySceneCompleteFun;
};

}  // namespace ResMgr
