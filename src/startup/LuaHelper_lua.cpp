// Describes LuaHelper to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "host/Facade.h"
#include "host/Names.h"
#include "net/NetworkManager.h"
#include "res/ResourceManager.h"
#include "script/LuaManager.h"
#include "startup/GameManager.h"

namespace Holmfast {
namespace {
// The script class LuaHelper: how scripts reach the managers of the registry.
struct LuaHelperClass {};

// The lookup runs on each call from a script, so the class can be described before the managers
// are attached. The type and name pairs below match those StartUpCommand attaches.
template <class T>
T* Registered(const char* name) {
  return AppFacade::Instance().GetManager<T>(name);
}
}  // namespace

void RegisterLuaHelper(engine::ClassRegistry& registry) {
  auto& c = registry.Class<LuaHelperClass>("LuaHelper", "Holmfast");
  c.Static("GetGameManager", [] { return Registered<GameManager>(ManagerName::Game); });
  c.Static("GetLuaManager", [] { return Registered<LuaManager>(ManagerName::Lua); });
  c.Static("GetNetManager", [] { return Registered<NetworkManager>(ManagerName::Network); });
  c.Static("GetResManager", [] { return Registered<ResourceManager>(ManagerName::Resource); });
}

}  // namespace Holmfast
