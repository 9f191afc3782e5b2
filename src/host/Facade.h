#pragma once
// The application facade: the registry of managers (components of the host
// object "GameManager") and the commands run when a message is sent. Each
// client has its own facade, controller and registry.
#include <any>
#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "host/Controller.h"
#include "host/Names.h"

namespace Holmfast {

class Facade {
 public:
  Facade();
  virtual ~Facade() = default;

  void RegisterCommand(const std::string& commandName, CommandFactory commandType);
  void RegisterMultiCommand(CommandFactory commandType, const std::vector<std::string>& names);
  void RemoveCommand(const std::string& commandName);
  void RemoveMultiCommand(const std::vector<std::string>& names);
  bool HasCommand(const std::string& commandName) const;
  void SendMessageCommand(const std::string& message, std::any body = {}, std::string type = {});

  // Registers the host object's T (attaching one if it has none) under
  // typeName, unless that name is taken. Gives the registered T, if any.
  template <class T>
  T* AddManager(const std::string& typeName);
  void AddManager(const std::string& typeName, engine::Object* object);
  // The object registered under typeName as a T; nothing when the name is
  // free, and an error logged when the object is of another type.
  template <class T>
  T* GetManager(const std::string& typeName) const;
  void RemoveManager(const std::string& typeName);

  // The host object, looked up by name whenever the cached one is gone.
  engine::GameObject* AppGameManager() const;
  // The registered GameManager, on which the host's own routines run (they
  // end with it); nothing before the start-up has attached it.
  engine::Component* RoutineRunner() const;

 protected:
  Controller& m_controller;

 private:
  // Shared by the client's facades.
  struct Registry {
    std::map<std::string, engine::Ref<engine::Object>> m_Managers;
    engine::Ref<engine::GameObject> m_GameManager;
  };
  static Registry& Shared();
  engine::Object* Registered(const std::string& typeName) const;
};

class AppFacade final : public Facade {
 public:
  // The current client's facade, made at its first use.
  static AppFacade& Instance();
  // Sends "StartUp" once: the command (registered by the start-up's Main)
  // is removed after it has run.
  void StartUp();

 private:
  friend struct ClientFacade;
  AppFacade();
};

template <class T>
T* Facade::AddManager(const std::string& typeName) {
  if (engine::Object* existing = Registered(typeName)) return dynamic_cast<T*>(existing);
  engine::GameObject* host = AppGameManager();
  if (!host) {
    engine::Log::Error("AddManager " + typeName + ": the scene has no object named \"GameManager\"");
    return nullptr;
  }
  T* manager = host->GetComponent<T>();
  if (!manager) manager = host->AddComponent<T>();
  Shared().m_Managers[typeName] = engine::Ref<engine::Object>(manager);
  return manager;
}

template <class T>
T* Facade::GetManager(const std::string& typeName) const {
  engine::Object* object = Registered(typeName);
  if (!object) return nullptr;
  T* typed = dynamic_cast<T*>(object);
  if (!typed) engine::Log::Error("GetManager " + typeName + ": the registered object is of another type");
  return typed;
}

}  // namespace Holmfast
