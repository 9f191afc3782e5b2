#pragma once
// A component: behaviour attached to a game object, with the usual lifecycle.
// The engine calls the protected hooks; system code overrides what it needs.
#include <cstdint>

#include "engine/core/Routine.h"
#include "engine/reflect/Object.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
 public:
  // nullptr once the object is gone while something still holds the component.
  GameObject* gameObject() const { return gameObject_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object that is active with all its parents.
  bool isActiveAndEnabled() const { return active_; }

  template <class T>
  T* GetComponent() const;

  // Runs the routine at once up to its first wait; the engine resumes it
  // until it ends, is stopped, or this component is destroyed.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  // Animation and particle simulation: after Update and its routines, so
  // that what scripts set this frame counts; before LateUpdate, so that
  // LateUpdate sees the pose.
  virtual void AnimationUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool /*focus*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class Engine;
  friend class GameObject;
  void RefreshActive();

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool active_ = false;
  bool awoken_ = false;
  bool started_ = false;
};

}  // namespace engine

#include "engine/core/GameObject.h"

namespace engine {
template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
}  // namespace engine
