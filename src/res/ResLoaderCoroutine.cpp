/*
 * Loads asset bundles together with their dependencies and counts the references to them, in
 * routines that suspend on the main thread. Init fills m_maniFests, which GetDependsInfo needs to
 * resolve a name, or loads the resource index in original mode. An ordinary request goes through
 * WaitForLoading, which shares one counted entry per bundle in mAbInfo, and UnLoad later takes the
 * same counts back. Scenes take a separate path through SceneRoutine and SceneUnit, whose
 * uncounted entries in m_sceneDepend are dropped after each scene. Both paths get their bundles
 * from FetchBundle.
 */
#include "res/ResLoaderCoroutine.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/BundleCache.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/ClientContext.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "host/AppConst.h"
#include "host/UtilPlatform.h"
#include "patch/GlobalPath.h"

namespace ResMgr {
namespace {

// Serves both as the file to fetch and as the key in m_maniFests for bundles outside the areas.
constexpr const char* kMainManifest = "patch";
constexpr const char* kManifestAsset = "AssetBundleManifest";
constexpr const char* kExtension = ".bundle3d";

// The unsigned char parameter matters: std::tolower is undefined for the negative values a plain
// char can hold.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the ending.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The part must not be empty: find would then succeed at the same place for ever.
std::string RemoveAll(std::string text, const std::string& part) {
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
  return text;
}

// The scene a bundle holds: its file name without extension, lower-cased.
std::string SceneNameOf(const std::string& name) {
  // Without a slash, npos + 1 wraps to 0 and the whole name is kept. The cut is at the first dot,
  // so "scenes/Town.bundle3d" gives "Town" and then "town".
  std::string file = name.substr(name.find_last_of('/') + 1);
  if (auto dot = file.find('.'); dot != std::string::npos) file.erase(dot);
  return Lower(file);
}

bool OriginalMode() { return Holmfast::AppConst::Settings().LoadOrilRes; }

// A client's loader and its report switch.
struct ClientLoader {
  engine::Ref<ResLoaderCoroutine> instance;
  bool statistics = false;
};

ClientLoader& Client() { return engine::ClientContext::Current().Get<ClientLoader>(); }

}  // namespace

// The trailing slash is part of the contract: GetManiFest compares whole folder names with it, and
// LoadManifests cuts exactly one character to build the file name.
const std::vector<std::string> PackArea::areaList = {"avatar/", "scenes/", "ui/"};

// Gives nullptr before the request has its entry, and also for an asset that failed to load, since
// WaitForLoading stores only those that loaded.
std::shared_ptr<engine::Object> ResLoadInfo::FindAsset(const std::string& name) const {
  if (!assetInfo) return nullptr;
  auto it = assetInfo->assets.find(name);
  return it == assetInfo->assets.end() ? nullptr : it->second;
}

bool& ResLoaderCoroutine::bStatistics() { return Client().statistics; }

ResLoaderCoroutine* ResLoaderCoroutine::Existing() { return Client().instance.get(); }

// Takes the recorded loader while it is alive; otherwise it looks for an object and a component to
// reuse before it makes new ones.
ResLoaderCoroutine* ResLoaderCoroutine::Instance() {
  engine::Ref<ResLoaderCoroutine>& held = Client().instance;
  if (auto* alive = held.get()) return alive;
  if (!engine::Engine::Exists()) return nullptr;
  engine::GameObject* object = engine::GameObject::Find("ResLoaderAsync");
  if (!object) object = engine::GameObject::Create("AysncLoaderAsync");
  auto* loader = object->GetComponent<ResLoaderCoroutine>();
  if (!loader) loader = object->AddComponent<ResLoaderCoroutine>();
  // Awake has recorded it, unless the object is inactive.
  if (!held) held = engine::Ref<ResLoaderCoroutine>(loader);
  return loader;
}

// Recording itself here lets later Instance calls return at once without searching for the object.
void ResLoaderCoroutine::Awake() {
  Client().instance = engine::Ref<ResLoaderCoroutine>(this);
  engine::GameObject::DontDestroyOnLoad(gameObject());
}

// ---- initialisation ----

void ResLoaderCoroutine::Init(std::function<void(bool)> onOk, const std::string& /*mainfestPath*/) {
  // In this mode onOk runs before Init returns; with manifests it runs only after the fetches have
  // ended.
  if (OriginalMode()) {
    try {
      m_ResInfo.Load(Holmfast::Util::PackagePath() + "/patch/resinfo.gra");
    } catch (const Holmfast::ResInfoError&) {
      // Logged with guidance by the index itself; the loader goes on without it.
    }
    if (onOk) onOk(true);
    return;
  }
  StartRoutine(LoadManifests(std::move(onOk)));
}

// Fetches the main manifest and then one per area, one after another. The old manifests and their
// bundles go first, so a repeated Init starts from nothing.
engine::Routine ResLoaderCoroutine::LoadManifests(std::function<void(bool)> onOk) {
  m_maniFests.clear();
  for (auto& bundle : m_maniFestabs) bundle->Unload(true);
  m_maniFestabs.clear();

  // Builds the completion for one manifest file. A file that fails only logs a warning and leaves
  // its key out of m_maniFests; requests for that area then end in GetDependsInfo.
  auto keep = [this](const std::string& key, const std::string& file) {
    return [this, key, file](engine::LoadRequest& request) {
      std::string error = request.error();
      std::shared_ptr<engine::AssetBundle> bundle;
      if (error.empty()) bundle = engine::AssetBundle::FromBytes(request.bytes(), error);
      auto manifest = bundle ? std::dynamic_pointer_cast<engine::AssetBundleManifest>(bundle->LoadAsset(kManifestAsset))
                             : nullptr;
      if (!manifest) {
        engine::Log::Warning("manifest load fail!!! <" + file + ">");
        return;
      }
      m_maniFests[key] = manifest;
      // The bundle is kept so that the next LoadManifests can unload it.
      m_maniFestabs.push_back(bundle);
    };
  };
  co_await LoadFile(kMainManifest, keep(kMainManifest, kMainManifest));
  for (const std::string& area : PackArea::areaList) {
    std::string file = area + area.substr(0, area.size() - 1);  // "ui/" -> "ui/ui"
    co_await LoadFile(file, keep(area, area));
  }
  // Reports the end of the fetches, not their success: it is true even when a manifest is absent.
  if (onOk) onOk(true);
}

// The completion also runs after a failed fetch, so it has to look at the request's error itself.
// A set locate replaces the default path.
engine::Routine ResLoaderCoroutine::LoadFile(std::string path, std::function<void(engine::LoadRequest&)> complete) {
  auto request = engine::Loader::Load(locate ? locate(path) : Holmfast::GlobalPath::GetRelPath(path));
  co_await request;
  complete(*request);
}

// ---- names and manifests ----

std::string ResLoaderCoroutine::GetRealAssetPath(const std::string& abName) {
  // Lower-casing before the extension test makes the result stable: "UI/Main" and
  // "ui/main.BUNDLE3D" both give "ui/main.bundle3d", and applying it again changes nothing.
  std::string name = Lower(abName);
  if (!EndsWith(name, kExtension)) name += kExtension;
  return name;
}

// The prefix test is case-sensitive, so "UI/main" would fall to the main manifest; LoadRes
// lower-cases its names beforehand. ex is set even when the manifest found is null.
std::shared_ptr<engine::AssetBundleManifest> ResLoaderCoroutine::GetManiFest(const std::string& path,
                                                                            std::string& ex) const {
  for (const std::string& area : PackArea::areaList) {
    if (path.starts_with(area)) {
      ex = area;
      auto it = m_maniFests.find(area);
      return it == m_maniFests.end() ? nullptr : it->second;
    }
  }
  ex.clear();
  auto it = m_maniFests.find(kMainManifest);
  return it == m_maniFests.end() ? nullptr : it->second;
}

// For "ui/main.bundle3d" this gives _ex "ui/" and _realPath "main.bundle3d". The dependencies come
// back without the area as well, so whoever uses them puts _ex in front again.
std::optional<DependsInfo> ResLoaderCoroutine::GetDependsInfo(const std::string& abName) const {
  DependsInfo info;
  info._manifest = GetManiFest(abName, info._ex);
  if (!info._manifest) {
    engine::Log::Error("no manifest for " + abName + ", its dependencies are unknown");
    return std::nullopt;
  }
  info._realPath = GetRealAssetPath(abName);
  // The prefix is empty for the main manifest, and RemoveAll must not be called with an empty
  // part.
  if (!info._ex.empty()) info._realPath = RemoveAll(info._realPath, info._ex);
  info._deps = info._manifest->GetAllDependencies(info._realPath);
  return info;
}

std::shared_ptr<AssetInfo> ResLoaderCoroutine::isAbReady(const std::string& abName) {
  auto depends = GetDependsInfo(abName);
  return depends ? isAbReady(abName, *depends) : nullptr;
}

// Recursive: each dependency needs a finished entry in mAbInfo before the bundle itself is looked
// at. A failed fetch counts as finished, so that waiting requests end instead of hanging; the
// caller must still check ab.
std::shared_ptr<AssetInfo> ResLoaderCoroutine::isAbReady(const std::string& abName, const DependsInfo& dependsInfo) {
  for (const std::string& d : dependsInfo._deps)
    if (!isAbReady(dependsInfo._ex + d)) return nullptr;
  auto it = mAbInfo.find(abName);
  if (it == mAbInfo.end()) return nullptr;
  const AssetInfo& info = *it->second;
  return info.ab || !info.beingWWW || info.err ? it->second : nullptr;
}

// ---- requests ----

engine::Routine ResLoaderCoroutine::FetchBundle(std::string abName, std::shared_ptr<AssetInfo> info,
                                                std::string* error) {
  while (!engine::BundleCache::ready()) co_await engine::NextFrame{};
  const DependsInfo& depends = info->dependsInfo;
  std::string hash = depends._manifest ? depends._manifest->GetAssetBundleHash(depends._realPath) : std::string();
  auto fetch = engine::BundleCache::LoadFromCacheOrDownload(
      locate ? locate(abName) : Holmfast::GlobalPath::GetRelPath(abName), std::move(hash));
  co_await fetch;
  // There is no suspension between this line and the next, so a waiting routine cannot see the
  // fetch as ended while its bundle is still to be stored.
  info->beingWWW = false;
  info->ab = fetch->assetBundle();
  *error = info->ab ? std::string() : fetch->error();
}

// Runs one request from counting to completion. The first request for a bundle loads its
// dependencies and fetches it; requests that come meanwhile wait for that fetch. The routine calls
// itself for dependencies, with requests that name no assets and so load just the bundle.
engine::Routine ResLoaderCoroutine::WaitForLoading(std::shared_ptr<ResLoadInfo> toLoad) {
  const std::string& abName = toLoad->abName;
  if (abName.empty()) engine::Log::Error("load assetbundle faild(empty path), please check it!");

  // The reference survives the insertion of other names, as std::map does not move its elements;
  // only erasing this entry ends it.
  std::shared_ptr<AssetInfo>& slot = mAbInfo[abName];
  if (!slot) {
    auto entry = std::make_shared<AssetInfo>();
    if (!OriginalMode()) {
      auto depends = GetDependsInfo(abName);
      if (!depends) {
        // Nothing to look the dependencies up in: the request is dropped uncounted.
        mAbInfo.erase(abName);
        co_return;
      }
      entry->dependsInfo = std::move(*depends);
    }
    slot = entry;
  }
  std::shared_ptr<AssetInfo> info = slot;
  toLoad->assetInfo = info;
  // Counted before the first suspension, so a release elsewhere cannot drop the entry while this
  // request still loads.
  info->refCount += 1;
  mLoading.insert(toLoad);

  if (!OriginalMode()) {
    if (!info->ab && !info->beingWWW) {
      // Set in the same step that creates the entry, with no suspension between, so other requests
      // find it loading and do not fetch it again.
      info->beingWWW = true;
      // Dependencies are counted here, not for requests that merely join. If A needs B and C, and
      // B needs C, then C reaches 2; a second request for A raises only A.
      for (const std::string& d : info->dependsInfo._deps) {
        std::string n = info->dependsInfo._ex + d;
        // With _ex "ui/", a dependency "texture/icons.bundle3d" becomes
        // "ui/texture/icons.bundle3d" and sets the flag.
        if (n.find("ui/texture") != std::string::npos) info->isDependTexture = true;
        if (n.empty()) continue;
        auto dependency = std::make_shared<ResLoadInfo>();
        dependency->abName = n;
        co_await WaitForLoading(dependency);
      }
      std::string error;
      co_await FetchBundle(abName, info, &error);
      info->err = !info->ab;
      if (info->err) engine::Log::Error("www error: " + error);
    } else {
      while (!isAbReady(abName, info->dependsInfo)) co_await engine::EndOfFrame{};
    }

    // Skipped when the bundle failed; OnComplete still runs and FindAsset then returns nullptr.
    // Loaded assets stay in the shared entry, so a later request for the same name finds them
    // there.
    if (toLoad->assetNames && info->ab) {
      for (const std::string& name : *toLoad->assetNames) {
        if (info->assets.contains(name)) continue;
        auto load = info->ab->LoadAssetAsync(name);
        co_await load;
        if (load->asset()) info->assets[name] = load->asset();
      }
    }
  }

  // Membership in mLoading tells whether the request is still wanted. It is taken out before
  // OnComplete, so a callback that unloads its own request releases it at once.
  if (mLoading.erase(toLoad)) {
    toLoad->OnComplete();
  } else {
    UnLoadAsset(toLoad);  // cancelled while it loaded
  }
}

// Cancelling only takes the request out of mLoading; its count is given back when WaitForLoading
// ends, because the fetch still uses the entry.
void ResLoaderCoroutine::UnLoadAsset(const std::shared_ptr<ResLoadInfo>& toLoad) {
  if (!toLoad) return;
  if (mLoading.erase(toLoad)) return;  // the loading routine releases it when it ends
  UnLoad(toLoad->abName, toLoad->assetInfo);
}

void ResLoaderCoroutine::UnLoad(const std::string& abName, const std::shared_ptr<AssetInfo>& info) {
  // A request dropped for want of a manifest never got an entry, so there is nothing to release.
  if (!info) return;
  if (info->refCount <= 0) {
    // Released more often than loaded: the entry was already given back.
    engine::Log::Error("release count error " + abName);
    return;
  }
  // With a count of 2 the first release stops here at 1; the second reaches 0 and goes on to
  // unload.
  if (--info->refCount > 0) return;
  if (!OriginalMode()) {
    // Mirrors the counting in WaitForLoading: one reference per listed dependency, given back when
    // the bundle's own last reference goes.
    for (const std::string& d : info->dependsInfo._deps) {
      std::string n = info->dependsInfo._ex + d;
      if (auto it = mAbInfo.find(n); it != mAbInfo.end()) UnLoad(n, it->second);
    }
  }
  if (info->ab) info->ab->Unload(true);
  info->ab = nullptr;
  info->assets.clear();
  // This has to stay last: in the recursive call info refers to the map's own pointer, which the
  // erase destroys. The comparison keeps a newer entry under the same name.
  if (auto it = mAbInfo.find(abName); it != mAbInfo.end() && it->second == info) mAbInfo.erase(it);
}

// ---- scenes ----

void ResLoaderCoroutine::LoadScene(const std::string& name, std::function<void(bool)> completeFun) {
  // Just the latest request made during a load is kept: if B and then C are asked for while A
  // loads, C follows A, and B is dropped along with its callback.
  if (m_sceneLoading) {
    _lastApplaySceneName = name;
    _lastApplaySceneCompleteFun = std::move(completeFun);
    return;
  }
  m_sceneLoading = true;
  StartRoutine(SceneRoutine(name, std::move(completeFun)));
}

engine::Routine ResLoaderCoroutine::SceneRoutine(std::string name, std::function<void(bool)> completeFun) {
  co_await SceneUnit(name, false);
  // Comes after SceneUnit has ended, as the scene needs its dependency bundles until then.
  ReleaseSceneDepends();
  engine::Resources::UnloadUnusedAssets();  // the memory clean-up of Util.ClearMemory
  if (!_lastApplaySceneName.empty() || _lastApplaySceneCompleteFun) {
    // Both slots are emptied before the nested run, which would otherwise find the same request
    // again and repeat it. The callback of the overtaken scene is not called.
    std::string next = std::exchange(_lastApplaySceneName, {});
    auto nextComplete = std::exchange(_lastApplaySceneCompleteFun, {});
    co_await SceneRoutine(std::move(next), std::move(nextComplete));
    co_return;
  }
  if (completeFun) {
    // Cleared before the callback, so that a LoadScene from inside it starts at once instead of
    // being queued. The argument is true on failure.
    m_sceneLoading = false;
    completeFun(m_loadFaild);
  }
}

// The dependency bundles stay loaded until their scene has loaded, so that
// its references into them resolve; then they go, keeping what was made.
void ResLoaderCoroutine::ReleaseSceneDepends() {
  for (auto& [name, info] : m_sceneDepend)
    if (info->ab) info->ab->Unload(false);
  m_sceneDepend.clear();
}

// Loads a bundle after its dependencies, depth first; only the outermost call, with bDepend false,
// goes on to load the scene. A dependency shared by several bundles has one entry and is fetched
// once.
engine::Routine ResLoaderCoroutine::SceneUnit(std::string name, bool bDepend) {
  std::shared_ptr<AssetInfo>& slot = m_sceneDepend[name];
  if (!slot) {
    auto entry = std::make_shared<AssetInfo>();
    if (!OriginalMode()) {
      auto depends = GetDependsInfo(name);
      if (!depends) {
        m_sceneDepend.erase(name);
        m_loadFaild = true;
        co_return;
      }
      entry->dependsInfo = std::move(*depends);
    }
    slot = entry;
  }
  std::shared_ptr<AssetInfo> info = slot;

  if (OriginalMode()) {
    auto scene = engine::SceneManager::LoadSceneAsync(SceneNameOf(name));
    m_loadFaild = !scene;
    co_await scene;
    co_return;
  }
  if (info->ab || info->beingWWW) {
    while (!info->ab && info->beingWWW) co_await engine::EndOfFrame{};
    co_return;
  }
  info->beingWWW = true;
  for (const std::string& d : info->dependsInfo._deps) {
    std::string n = info->dependsInfo._ex + d;
    if (!n.empty()) co_await SceneUnit(n, true);
  }
  // A dependency that ordinary requests hold already is in the loaded set.
  if (bDepend && engine::AssetBundle::FindLoaded(GetRealAssetPath(name))) {
    // The entry's ab stays empty, so ReleaseSceneDepends leaves alone a bundle that other requests
    // hold.
    info->beingWWW = false;
    co_return;
  }
  std::string error;
  co_await FetchBundle(GetRealAssetPath(name), info, &error);
  m_loadFaild = !info->ab;
  if (m_loadFaild) {
    engine::Log::Error(error);
    co_return;
  }
  if (bDepend) co_return;  // unloaded once the scene has loaded
  auto scene = engine::SceneManager::LoadSceneAsync(SceneNameOf(name));
  if (!scene) m_loadFaild = true;  // the bundle holds no such scene (logged)
  co_await scene;
  // Passing false keeps what the scene made from the bundle.
  info->ab->Unload(false);
}

// ---- diagnostics ----

std::string ResLoaderCoroutine::abLog() const {
  // Each line reads like "ui/main.bundle3d(2)", the number being the reference count.
  std::vector<std::string> lines;
  for (auto& [name, info] : mAbInfo) lines.push_back(name + "(" + std::to_string(info->refCount) + ")");
  std::sort(lines.begin(), lines.end());
  std::string text = "assetsbundle using[" + std::to_string(mAbInfo.size()) + "]:\n";
  for (auto& line : lines) text += line + "\n";
  return text;
}

void ResLoaderCoroutine::PrintUsingState() const {
  std::string text = "Res using state\nall count:" + std::to_string(mAbInfo.size()) + "\n";
  for (auto& [name, info] : mAbInfo) text += name + "\t\t\t\tusingCount:" + std::to_string(info->refCount) + "\n";
  engine::Log::Info(text);
}

}  // namespace ResMgr
