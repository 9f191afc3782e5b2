#pragma once
// The two singleton bases: a plain one, and a component one that lives on
// an object of its own ("Singleton of " + the type name) created on first use.
// Each is one per client: the instance belongs to the current client.
#include <string>

#include "engine/core/ClientContext.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace Holmfast {

template <class T>
class Singleton {
 public:
  // The current client's T, made with T's own default constructor at first use.
  static T& Instance() { return engine::ClientContext::Current().Get<T>(); }
};

// T names itself with `static constexpr const char* FullTypeName`.
template <class T>
class MonoSingleton : public engine::Component {
 public:
  static T* instance() {
    engine::Ref<T>& held = m_Instance();
    if (T* alive = held.get()) return alive;
    if (T* found = engine::Engine::Current().FindComponent<T>()) {
      held = engine::Ref<T>(found);
      return found;
    }
    engine::GameObject* object = engine::GameObject::Create(std::string("Singleton of ") + T::FullTypeName);
    T* created = object->template AddComponent<T>();
    held = engine::Ref<T>(created);
    created->Init();
    return created;
  }

  // Runs once, when the singleton has created its own object.
  virtual void Init() {}

 protected:
  void Awake() override {
    if (!m_Instance()) m_Instance() = engine::Ref<T>(static_cast<T*>(this));
  }
  void OnApplicationQuit() override { m_Instance() = nullptr; }

 private:
  struct Held {
    engine::Ref<T> value;
  };
  // The current client's instance.
  static engine::Ref<T>& m_Instance() { return engine::ClientContext::Current().Get<Held>().value; }
};

}  // namespace Holmfast
