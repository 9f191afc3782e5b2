#pragma once
// Util: scene-object operations for scripts and host code — lookups by
// path, transform setters, components by class name, animation queries.
// An absent (nullptr) object makes each operation do nothing or return
// nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {
struct ClassInfo;
}

namespace Holmfast::Util {

// ---- lookups ----

// The object at the relative path `subnode` ("a/b") below it, inactive ones included.
engine::GameObject* Child(engine::GameObject* obj, const std::string& subnode);
engine::GameObject* Child(engine::Transform* transform, const std::string& subnode);
// The object at the path `subnode` below its parent; nothing for a root object.
engine::GameObject* Peer(engine::GameObject* obj, const std::string& subnode);
engine::GameObject* Peer(engine::Transform* transform, const std::string& subnode);
// The active object of that name, or at that path from a root object.
engine::GameObject* FindRootObject(const std::string& name);
std::string GetActiveSceneName();

// Destroys every direct child's object, last child first, at the end of the frame.
void ClearChild(engine::Transform* transform);

// For each name, the first active transform with exactly that name, from
// `transform` down (itself included, depth first); in the order of `names`,
// names not found left out.
std::vector<engine::Transform*> GetTransformByNames(engine::Transform* transform, const std::vector<std::string>& names);
// Every active transform from `transform` down, itself first, depth first.
std::vector<engine::Transform*> GetAllTransform(engine::Transform* transform);

// ---- layers ----

// Puts the object and everything below it, inactive objects included, on
// the layer named `layerName`. An absent object or an empty name logs
// "gameObject is null or layerName is null. gameObject: <object> layerName:
// <name>" and changes nothing; so does an unknown name (its own error line).
void SetLayer(engine::GameObject* obj, const std::string& layerName);
// The name of the object's layer; "" for an absent object.
std::string GetLayer(engine::GameObject* obj);

// ---- input and sound ----

// True in the frame in which the input button "Fire1" went down.
bool IsButtonDown_Fire1();
// Sets the source's roll-off mode by its number (0 logarithmic, 1 linear,
// 2 custom); other numbers log an error and change nothing.
void SetAudioSourceRolloffMode(engine::AudioSource* source, int mode);

// ---- transforms ----

// type 1: position; 2: rotation from Euler angles in degrees; any other:
// local scale. `local` picks the parent-relative or the world value for
// types 1 and 2; scale is always local.
void SetTransform(engine::Transform* transform, int type, float x, float y, float z, bool local);
void SetGameObject(engine::GameObject* obj, int type, float x, float y, float z, bool local);

// ---- components by class name ----

// Host classes stand in for code modules: the module name is the class's
// namespace, so ("Holmfast", "CircleTrack") is the class Holmfast.CircleTrack.
// Attaches a new component of it and returns it; nothing (logged) when the
// class is unknown or is no component that can be added.
engine::Component* AddComponent(engine::GameObject* obj, const std::string& assembly, const std::string& classname);
// The class nameSpace.className, or nullptr.
const engine::ClassInfo* GetType(const std::string& nameSpace, const std::string& className);

// ---- renderers ----

// Switches every skinned mesh renderer from `transform` down, inactive
// objects included, on or off.
void SetSkinnedMeshRendererEnabled(engine::Transform* transform, bool enabled);

// ---- animation (0 or false without an animator or a controller) ----

// Length in seconds of the controller's first clip named exactly clipName; 0 when none.
float GetAnimatorClipTime(const engine::Animator* animator, const std::string& clipName);
// Whether a clip is named exactly clipName; false for an empty name.
bool CheckAnimatorHaveAnimation(const engine::Animator* animator, const std::string& clipName);
// How many of the controller's clip names contain animationName.
int GetAnimationNameSum(const engine::Animator* animator, const std::string& animationName);

// ---- generic helpers for host code (not seen by scripts) ----

namespace detail {
// The object an object, transform or component argument stands for.
inline engine::GameObject* ObjectOf(engine::Transform* t) { return t ? t->gameObject() : nullptr; }
inline engine::GameObject* ObjectOf(engine::GameObject* o) { return o; }
inline engine::GameObject* ObjectOf(const engine::Component* c) { return c ? c->gameObject() : nullptr; }
}  // namespace detail

// Destroys every T of the object, then attaches a new T and returns it. The
// old ones go at the end of the frame, like anything destroyed: until then
// use the returned component, not GetComponent<T>().
template <class T, class Where>
T* Add(Where* where) {
  engine::GameObject* obj = detail::ObjectOf(where);
  if (!obj) return nullptr;
  auto components = obj->components();  // a copy: Destroy must not disturb the walk
  for (auto& c : components)
    if (dynamic_cast<T*>(c.get()) && c->IsAlive()) engine::GameObject::Destroy(c.get());
  return obj->AddComponent<T>();
}

// The object's T, attaching one when it has none.
template <class T, class Where>
T* CheckComponent(Where* where) {
  engine::GameObject* obj = detail::ObjectOf(where);
  if (!obj) return nullptr;
  if (T* existing = obj->GetComponent<T>()) return existing;
  return obj->AddComponent<T>();
}

// The T of the object at `subnode` below; nothing when either is missing.
template <class T, class Where>
T* Get(Where* where, const std::string& subnode) {
  engine::GameObject* obj = detail::ObjectOf(where);
  if (!obj) return nullptr;
  engine::Transform* child = obj->transform().Find(subnode);
  return child ? child->gameObject()->GetComponent<T>() : nullptr;
}

}  // namespace Holmfast::Util
