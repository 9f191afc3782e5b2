/*
 * Queues load and unload requests under task ids and hands them to the client's
 * ResLoaderCoroutine, at most one of each per Update. A task moves from m_waitTaskSet to
 * m_loadedSet when it starts, and OnLoaded passes the result to its callback and script function.
 * Copies made for a task are kept in m_cloneSet by instance id, so that an unload can destroy
 * them. Tasks start only after initResMgr has finished, and that call first clears everything held
 * before.
 */
#include "res/ResLoaderMgr.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/ObjectConversion.h"
#include "script/UtilBridge.h"

namespace Holmfast {
namespace {

using ResMgr::ResLoaderCoroutine;
using ResMgr::ResLoadInfo;

// Backslashes become "/", then each "//" (left to right, not overlapping) becomes "/".
std::string NormalisePath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string out;
  out.reserve(path.size());
  // Skips the second slash of a pair, so "a//b" gives "a/b" while "a///b" still keeps two.
  for (std::size_t i = 0; i < path.size(); ++i) {
    out += path[i];
    if (path[i] == '/' && i + 1 < path.size() && path[i + 1] == '/') ++i;
  }
  return out;
}

void ReportStatistics(const char* func, const std::string& path) {
  if (ResLoaderCoroutine::bStatistics()) Util::CallMethod("statistics", func, {engine::Variant(path)});
}

}  // namespace

// Returns the id at once, while the load itself starts in a later Update. The id is copied out
// before the task is moved away.
std::string ResLoaderMgr::Load(const std::string& path, const std::string& name, bool bIns, engine::CallablePtr func,
                               Callback callback, engine::Variant luaParam) {
  WaitTask task;
  task._path = NormalisePath(path);
  task._name = name;
  task._callback = std::move(callback);
  task._luaFun = std::move(func);
  task._luaParam = std::move(luaParam);
  task._bIns = bIns;
  task._taskId = std::to_string(m_curTaskIndex++);
  std::string id = task._taskId;
  requestLoad(std::move(task));
  return id;
}

void ResLoaderMgr::requestLoad(WaitTask task) {
  // Must come before the push: initResMgr calls clean, which empties the waiting queue and would
  // take the new task with it.
  if (!m_bResInited) initResMgr(nullptr);
  m_waitTaskSet.push_back(std::move(task));
}

// Notes the instance id instead of the pointer, since the object may be gone by the time Update
// handles the entry.
void ResLoaderMgr::UnLoad(const std::string& taskId, const engine::Object* obj) {
  UnLoadInfo info{taskId, std::nullopt};
  if (obj) info._obj = obj->GetInstanceID();
  m_unloadSet.push_back(std::move(info));
}

// A task still waiting is simply removed. Otherwise the copy named by obj is destroyed first and
// the request released after it; with an empty task id only the copy goes.
void ResLoaderMgr::requestUnLoad(const std::string& sTaskId, std::optional<int> obj) {
  ResLoaderCoroutine* loader = ResLoaderCoroutine::Existing();
  if (!loader) return;
  auto waiting = std::find_if(m_waitTaskSet.begin(), m_waitTaskSet.end(),
                              [&](const WaitTask& t) { return t._taskId == sTaskId; });
  if (waiting != m_waitTaskSet.end()) {
    m_waitTaskSet.erase(waiting);  // it never started
    return;
  }
  if (obj) {
    if (auto clone = m_cloneSet.find(*obj); clone != m_cloneSet.end()) {
      if (auto* copy = clone->second._cloneObj.get()) engine::GameObject::Destroy(copy);
      clone->second.DisAttach();
      m_cloneSet.erase(clone);
    }
  }
  if (sTaskId.empty()) return;
  if (auto started = m_loadedSet.find(sTaskId); started != m_loadedSet.end()) {
    // Cancels the request if it is still loading, and gives back its reference otherwise.
    loader->UnLoadAsset(started->second);
    m_loadedSet.erase(started);
  }
}

void ResLoaderMgr::LoadScene(const std::string& name, std::function<void(bool)> completeFun) {
  ResLoaderCoroutine* loader = ResLoaderCoroutine::Instance();
  if (!loader) return;
  // The loader gets a callable even when completeFun is empty, because SceneRoutine ends its
  // loading state together with the callback.
  loader->LoadScene(name, [completeFun = std::move(completeFun)](bool failed) {
    if (completeFun) completeFun(failed);
  });
}

// Also false for an unknown id and for a request that has no entry yet.
bool ResLoaderMgr::GetIsDependTexture(const std::string& sTaskId) const {
  auto it = m_loadedSet.find(sTaskId);
  return it != m_loadedSet.end() && it->second->assetInfo && it->second->assetInfo->isDependTexture;
}

void ResLoaderMgr::initResMgr(std::function<void(bool)> completeFun) {
  clean();
  // Keeps Update from starting tasks until the loader's callback sets it again.
  m_bResInited = false;
  ResLoaderCoroutine* loader = ResLoaderCoroutine::Instance();
  if (!loader) return;
  loader->Init(
      [this, completeFun = std::move(completeFun)](bool ok) {
        m_bResInited = true;
        if (completeFun) completeFun(ok);
      },
      "patch");
}

// Destroys the copies before releasing the requests whose assets they came from. Pending unloads
// can be discarded, since everything started is released here anyway.
void ResLoaderMgr::clean() {
  m_unloadSet.clear();
  m_waitTaskSet.clear();
  for (auto& [id, clone] : m_cloneSet) {
    if (auto* copy = clone._cloneObj.get()) engine::GameObject::Destroy(copy);
    clone.DisAttach();
  }
  m_cloneSet.clear();
  if (ResLoaderCoroutine* loader = ResLoaderCoroutine::Existing())
    for (auto& [id, request] : m_loadedSet) loader->UnLoadAsset(request);
  m_loadedSet.clear();
}

// A missing asset yields a new empty object after the error, so callers do not receive nullptr.
engine::Object* ResLoaderMgr::GetAsset(const ResLoadInfo& request, const WaitTask& task) const {
  if (auto asset = request.FindAsset(task._name)) return asset.get();
  engine::Log::Error("GetAsset error!!! path=" + task._path + ",name=" + task._name);
  return engine::GameObject::Create();
}

engine::Object* ResLoaderMgr::CloneObject(const std::shared_ptr<ResLoadInfo>& info, const WaitTask& task) {
  if (!info) return nullptr;
  engine::Object* asset = GetAsset(*info, task);
  auto* original = dynamic_cast<engine::GameObject*>(asset);
  if (!original) return asset;  // only object trees are copied; anything else is handed out as it is
  // A missing asset came back as a fresh empty object: that one is the copy.
  engine::GameObject* copy = original->isTemplate() ? engine::GameObject::Instantiate(*original) : original;
  // The key is the id that UnLoad takes from the object, which is how requestUnLoad finds this
  // copy.
  m_cloneSet[copy->GetInstanceID()] = CloneInfo{info, engine::Ref<engine::GameObject>(copy)};
  return copy;
}

void ResLoaderMgr::OnLoaded(ResLoadInfo& request, WaitTask& task) {
  // An unload may be queued but not yet handled when the load ends. The callbacks are then
  // skipped, and the request stays in m_loadedSet for requestUnLoad to release.
  bool released = std::any_of(m_unloadSet.begin(), m_unloadSet.end(),
                              [&](const UnLoadInfo& u) { return u._taskId == task._taskId; });
  if (released) return;
  engine::Object* result = task._bIns ? CloneObject(request.shared_from_this(), task) : GetAsset(request, task);
  if (auto* object = dynamic_cast<engine::GameObject*>(result)) {
    // A template belongs to no scene: it outlives scene changes already.
    if (!object->isTemplate()) engine::GameObject::DontDestroyOnLoad(object);
    object->SetName(task._name);
  }
  // An exception from a callback is logged here and does not reach the loading routine that called
  // OnLoaded.
  try {
    ReportStatistics("ResLoadOver", task._path);
    if (task._callback) task._callback(result);
    // The script function may have died while the bundle was loading, hence the check just before
    // the call.
    if (task._luaFun && task._luaFun->IsAlive()) {
      engine::Variant args[] = {engine::Variant(task._name), engine::ToVariant(result), task._luaParam};
      task._luaFun->Call(args);
    }
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
  }
}

// Three queued tasks need three calls to start. Starting comes before unloading, so a lone task
// that is loaded and unloaded between two calls is started and then released in the same one.
void ResLoaderMgr::Update() {
  if (m_bResInited && !m_waitTaskSet.empty()) {
    WaitTask task = std::move(m_waitTaskSet.front());
    m_waitTaskSet.pop_front();
    ReportStatistics("ResLoadStart", task._path);
    if (ResLoaderCoroutine* loader = ResLoaderCoroutine::Instance()) {
      // Copied first because the task is moved in the call below, where the order in which
      // arguments are evaluated is not fixed.
      std::string id = task._taskId;
      std::string path = task._path;
      std::string name = task._name;
      m_loadedSet[id] = loader->LoadRes<WaitTask>(
          path, name, std::move(task), [this](ResLoadInfo& request, WaitTask& t) { OnLoaded(request, t); });
    }
  }
  if (!m_unloadSet.empty()) {
    UnLoadInfo info = std::move(m_unloadSet.front());
    m_unloadSet.pop_front();
    requestUnLoad(info._taskId, info._obj);
  }
}

}  // namespace Holmfast
