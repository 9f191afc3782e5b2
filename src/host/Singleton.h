#pragma once
// The two singleton bases: a plain one, and a component one that lives on
// an object of its own ("Singleton of " + the type name) created on first use.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace Holmfast {

template <class T>
class Singleton {
 public:
  static T& Instance() {
    static T instance;
    return instance;
  }
};

// T names itself with `static constexpr const char* FullTypeName`.
template <class T>
class MonoSingleton : public engine::Component {
 public:
  static T* instance() {
    if (T* alive = m_Instance.get()) return alive;
    if (T* found = engine::Engine::Current().FindComponent<T>()) {
      m_Instance = engine::Ref<T>(found);
      return found;
    }
    engine::GameObject* object = engine::GameObject::Create(std::string("Singleton of ") + T::FullTypeName);
    T* created = object->template AddComponent<T>();
    m_Instance = engine::Ref<T>(created);
    created->Init();
    return created;
  }

  // Runs once, when the singleton has created its own object.
  virtual void Init() {}

 protected:
  void Awake() override {
    if (!m_Instance) m_Instance = engine::Ref<T>(static_cast<T*>(this));
  }
  void OnApplicationQuit() override { m_Instance = nullptr; }

 private:
  static inline engine::Ref<T> m_Instance;
};

}  // namespace Holmfast
