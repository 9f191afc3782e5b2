/*
 * Forwards script requests to ResLoaderMgr once initialisation has reported, and answers them
 * itself before that. The completion callback in initialize sets m_inited, and Request and
 * LoadScene branch on it. Unloads, texture queries and the per-frame step go to ResLoaderMgr
 * whatever the flag says.
 */
#include "res/ResourceManager.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/ObjectConversion.h"
#include "host/Names.h"
#include "res/ResLoaderCoroutine.h"
#include "res/ResLoaderMgr.h"
#include "script/UtilBridge.h"

namespace Holmfast {

ResourceManager* Base::resManager() { return Cached(resManager_, ManagerName::Resource); }

namespace {
bool Live(const engine::CallablePtr& func) { return func && func->IsAlive(); }
}  // namespace

void ResourceManager::initialize(engine::CallablePtr func) {
  ResLoaderMgr::Instance().initResMgr([self = engine::Ref<ResourceManager>(this), func = std::move(func)](bool ok) {
    // Set even when `ok` is false: the flag means that initialisation has reported, and only func
    // learns the result. The manager may be gone by then, so self is tested; func is called either
    // way.
    if (self) self->m_inited = true;
    if (Live(func)) func->Call(std::vector<engine::Variant>{ok});
  });
}

std::string ResourceManager::Request(const std::string& path, const std::string& name, bool bIns,
                                     engine::CallablePtr func, engine::Variant luaParam, bool withParam) {
  // An empty path or name also takes the immediate answer below.
  if (m_inited && !path.empty() && !name.empty())
    return ResLoaderMgr::Instance().Load(path, name, bIns, std::move(func), nullptr, std::move(luaParam));
  // func runs before this method returns, so the script has no task id yet. A LoadRes of "hero"
  // that comes too early calls func("hero", new empty object); LoadResEx adds luaParam as the
  // third argument.
  if (Live(func)) {
    std::vector<engine::Variant> args{engine::Variant(name), engine::ToVariant(engine::GameObject::Create())};
    if (withParam) args.push_back(std::move(luaParam));
    func->Call(args);
  }
  return "";
}

std::string ResourceManager::LoadRes(const std::string& path, const std::string& name, bool bIns,
                                     engine::CallablePtr func) {
  return Request(path, name, bIns, std::move(func), {}, false);
}

std::string ResourceManager::LoadResEx(const std::string& path, const std::string& name, bool bIns,
                                       engine::CallablePtr func, engine::Variant luaParam) {
  return Request(path, name, bIns, std::move(func), std::move(luaParam), true);
}

void ResourceManager::UnLoadRes(const std::string& taskId, const engine::Object* obj) {
  ResLoaderMgr::Instance().UnLoad(taskId, obj);
}

bool ResourceManager::GetIsDependTexture(const std::string& taskId) const {
  return ResLoaderMgr::Instance().GetIsDependTexture(taskId);
}

void ResourceManager::LoadScene(const std::string& sceneName) {
  if (!m_inited) {
    Util::CallMethod("layermgr", "OnLevelWasLoaded", {engine::Variant(sceneName), engine::Variant(false)});
    return;
  }
  // The name is captured by value, since the caller's string may be gone when the load completes.
  ResLoaderMgr::Instance().LoadScene(sceneName, [sceneName](bool failed) {
    Util::CallMethod("layermgr", "OnLevelWasLoaded", {engine::Variant(sceneName), engine::Variant(failed)});
  });
}

void ResourceManager::set_statistics(bool on) { ResMgr::ResLoaderCoroutine::bStatistics() = on; }

void ResourceManager::Update() { ResLoaderMgr::Instance().Update(); }

void ResourceManager::OnDestroy() { engine::Log::Debug("~ResourceManager was destroy!"); }

}  // namespace Holmfast
