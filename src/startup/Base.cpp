/*
 * Gives the Base class its way to the facade and the managers, and passes message registration on
 * to the Controller. Each manager is looked up by name on first use and then kept in a member.
 */
#include "startup/Base.h"

#include "net/NetworkManager.h"
#include "res/ResourceManager.h"
#include "script/LuaManager.h"
#include "startup/Facade.h"
#include "startup/GameManager.h"
#include "startup/Names.h"

namespace Holmfast {
namespace {

template <class T>
T* Cached(engine::Ref<T>& slot, const char* name) {
  // A lookup that finds nothing leaves the slot empty, so the next call tries again and can find a
  // manager added since.
  if (!slot) slot = engine::Ref<T>(AppFacade::Instance().GetManager<T>(name));
  return slot.get();
}

}  // namespace

AppFacade& Base::facade() { return AppFacade::Instance(); }
GameManager* Base::gameManager() { return Cached(gameManager_, ManagerName::Game); }
LuaManager* Base::luaManager() { return Cached(luaManager_, ManagerName::Lua); }
ResourceManager* Base::resManager() { return Cached(resManager_, ManagerName::Resource); }
NetworkManager* Base::netManager() { return Cached(netManager_, ManagerName::Network); }

void Base::RegisterMessage(View* view, const std::vector<std::string>& names) {
  Controller::Instance().RegisterViewCommand(view, names);
}

void Base::RemoveMessage(View* view, const std::vector<std::string>& names) {
  Controller::Instance().RemoveViewCommand(view, names);
}

}  // namespace Holmfast
