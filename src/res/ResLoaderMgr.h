#pragma once
// The load request manager: queues loads and unloads and hands them to the
// bundle loader at a steady pace, at most one load started and one unload
// carried out per frame. Each load gets a task id (decimal text) that the
// caller releases it with; a load can hand out the asset or a clone of it.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/reflect/Callable.h"
#include "engine/reflect/Object.h"
#include "engine/reflect/Variant.h"
#include "host/Singleton.h"
#include "res/ResLoaderCoroutine.h"

namespace Holmfast {

class ResLoaderMgr : public Singleton<ResLoaderMgr> {
 public:
  using Callback = std::function<void(engine::Object*)>;

  struct WaitTask {
    std::string _path;
    std::string _name;
    Callback _callback;
    bool _bIns = false;  // hand out a clone, not the asset itself
    engine::CallablePtr _luaFun;
    engine::Variant _luaParam;
    std::string _taskId;
  };

  struct CloneInfo {
    std::shared_ptr<ResMgr::ResLoadInfo> _attachRes;
    engine::Ref<engine::GameObject> _cloneObj;
    void DisAttach() {
      _attachRes = nullptr;
      _cloneObj = nullptr;
    }
  };

  struct UnLoadInfo {
    std::string _taskId;
    std::optional<int> _obj;  // instance id of the object the caller got
  };

  std::string Load(const std::string& path, const std::string& name, bool bIns, engine::CallablePtr func,
                   Callback callback, engine::Variant luaParam);
  void requestLoad(WaitTask task);
  void UnLoad(const std::string& taskId, const engine::Object* obj);
  void requestUnLoad(const std::string& sTaskId, std::optional<int> obj);
  void LoadScene(const std::string& name, std::function<void(bool)> completeFun);
  bool GetIsDependTexture(const std::string& sTaskId) const;
  void initResMgr(std::function<void(bool)> completeFun);
  void clean();
  engine::Object* CloneObject(const std::shared_ptr<ResMgr::ResLoadInfo>& info, const WaitTask& task);
  void Update();

  bool resInited() const { return m_bResInited; }
  const std::deque<WaitTask>& waitingTasks() const { return m_waitTaskSet; }
  std::size_t startedCount() const { return m_loadedSet.size(); }
  std::size_t cloneCount() const { return m_cloneSet.size(); }

 private:
  void OnLoaded(ResMgr::ResLoadInfo& request, WaitTask& task);
  // The task's asset, or a new empty object (the miss logged).
  engine::Object* GetAsset(const ResMgr::ResLoadInfo& request, const WaitTask& task) const;

  std::uint64_t m_curTaskIndex = 0;
  bool m_bResInited = false;
  std::deque<WaitTask> m_waitTaskSet;
  std::map<std::string, std::shared_ptr<ResMgr::ResLoadInfo>> m_loadedSet;
  std::map<int, CloneInfo> m_cloneSet;
  std::deque<UnLoadInfo> m_unloadSet;
};

}  // namespace Holmfast
