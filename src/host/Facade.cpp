/*
 * Gives the application one entry point to its commands and managers. Command calls pass straight
 * to the client's Controller, while managers are kept by name in a registry that belongs to the
 * client and not to the facade object.
 */
#include "host/Facade.h"

#include "engine/core/ClientContext.h"
#include "engine/core/Component.h"

namespace Holmfast {

// Wraps the facade for the context, which keeps one for each client.
struct ClientFacade {
  AppFacade facade;
};

Facade::Registry& Facade::Shared() { return engine::ClientContext::Current().Get<Registry>(); }

// The controller is bound once, from the client current at construction; Shared looks up its
// registry at each call.
Facade::Facade() : m_controller(Controller::Instance()) {}

void Facade::RegisterCommand(const std::string& commandName, CommandFactory commandType) {
  m_controller.RegisterCommand(commandName, std::move(commandType));
}

void Facade::RegisterMultiCommand(CommandFactory commandType, const std::vector<std::string>& names) {
  for (auto& name : names) m_controller.RegisterCommand(name, commandType);
}

void Facade::RemoveCommand(const std::string& commandName) { m_controller.RemoveCommand(commandName); }

void Facade::RemoveMultiCommand(const std::vector<std::string>& names) {
  for (auto& name : names) m_controller.RemoveCommand(name);
}

bool Facade::HasCommand(const std::string& commandName) const { return m_controller.HasCommand(commandName); }

void Facade::SendMessageCommand(const std::string& message, std::any body, std::string type) {
  m_controller.ExecuteCommand(Message(message, std::move(body), std::move(type)));
}

void Facade::AddManager(const std::string& typeName, engine::Object* object) {
  // The first live object keeps its name; a name whose object is gone can be taken again.
  if (Registered(typeName) || !object) return;
  Shared().m_Managers[typeName] = engine::Ref<engine::Object>(object);
}

engine::Object* Facade::Registered(const std::string& typeName) const {
  auto& managers = Shared().m_Managers;
  auto it = managers.find(typeName);
  return it == managers.end() ? nullptr : it->second.get();
}

void Facade::RemoveManager(const std::string& typeName) {
  auto& managers = Shared().m_Managers;
  auto it = managers.find(typeName);
  if (it == managers.end()) return;
  // Only components are destroyed; another kind of object merely loses its entry.
  if (auto* component = dynamic_cast<engine::Component*>(it->second.get())) engine::GameObject::Destroy(component);
  managers.erase(it);
}

engine::GameObject* Facade::AppGameManager() const {
  auto& host = Shared().m_GameManager;
  // Found by name once and then kept, and searched for again only when the reference is empty. The
  // result is null if no such object exists.
  if (!host) host = engine::Ref<engine::GameObject>(engine::GameObject::Find("GameManager"));
  return host.get();
}

engine::Component* Facade::RoutineRunner() const {
  // Null when the game manager is not registered, is gone or is not a component.
  return dynamic_cast<engine::Component*>(Registered(ManagerName::Game));
}

AppFacade::AppFacade() = default;

AppFacade& AppFacade::Instance() { return engine::ClientContext::Current().Get<ClientFacade>().facade; }

void AppFacade::StartUp() {
  SendMessageCommand(NotiConst::START_UP);
  // Removed after its run, so a second StartUp does not run the command again unless it is
  // registered anew.
  RemoveCommand(NotiConst::START_UP);
}

}  // namespace Holmfast
