#pragma once
// The script-facing resource manager of the host object: initialises the
// resource system when the scripts ask, forwards their loads, unloads and
// scene changes to the request manager, reports scene changes to the script
// table `layermgr`, and drives the request manager's per-frame step. Until
// the initialisation has reported, loads are answered at once with empty
// objects, so scripts never wait for a load that cannot start.
#include <string>

#include "engine/reflect/Callable.h"
#include "engine/reflect/Object.h"
#include "engine/reflect/Variant.h"
#include "host/Base.h"

namespace Holmfast {

class ResourceManager final : public Manager {
 public:
  void initialize(engine::CallablePtr func);
  // The task id, or "" when answered at once.
  std::string LoadRes(const std::string& path, const std::string& name, bool bIns, engine::CallablePtr func);
  std::string LoadResEx(const std::string& path, const std::string& name, bool bIns, engine::CallablePtr func,
                        engine::Variant luaParam);
  void UnLoadRes(const std::string& taskId, const engine::Object* obj);
  bool GetIsDependTexture(const std::string& taskId) const;
  void LoadScene(const std::string& sceneName);
  // Switches the loads' reports to the script table `statistics` on or off.
  void set_statistics(bool on);

  bool inited() const { return m_inited; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  // Both forms of LoadRes; `withParam` tells whether the immediate answer passes luaParam.
  std::string Request(const std::string& path, const std::string& name, bool bIns, engine::CallablePtr func,
                      engine::Variant luaParam, bool withParam);

  bool m_inited = false;
};

}  // namespace Holmfast
