#pragma once
// Bases of the managers and views: a component that finds the facade and
// the four managers through the registry, fetching them again when the
// cached one is gone. Each manager's accessor is defined beside that
// manager, so this room depends on none of them.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "host/Facade.h"
#include "host/Message.h"

namespace Holmfast {

class AppFacade;
class GameManager;
class LuaManager;
class NetworkManager;
class ResourceManager;
class View;

class Base : public engine::Component {
 public:
  AppFacade& facade();
  GameManager* gameManager();
  LuaManager* luaManager();
  ResourceManager* resManager();
  NetworkManager* netManager();

  void RegisterMessage(View* view, const std::vector<std::string>& names);
  void RemoveMessage(View* view, const std::vector<std::string>& names);

 private:
  template <class T>
  static T* Cached(engine::Ref<T>& slot, const char* name) {
    if (!slot) slot = engine::Ref<T>(AppFacade::Instance().GetManager<T>(name));
    return slot.get();
  }

  engine::Ref<GameManager> gameManager_;
  engine::Ref<LuaManager> luaManager_;
  engine::Ref<ResourceManager> resManager_;
  engine::Ref<NetworkManager> netManager_;
};

class Manager : public Base {};

class IView {
 public:
  virtual ~IView() = default;
  virtual void OnMessage(const IMessage& message) = 0;
};

class View : public Base, public IView {
 public:
  void OnMessage(const IMessage&) override {}
};

}  // namespace Holmfast
