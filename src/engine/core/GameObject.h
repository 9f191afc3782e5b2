#pragma once
// Scene objects and their transform hierarchy.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/reflect/Object.h"

namespace engine {

class Component;
class GameObject;

// What a move or a turn is measured in: the world's axes or the transform's own.
enum class Space { World = 0, Self = 1 };

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  GameObject* gameObject() const { return &owner_; }
  Transform* parent() const { return parent_; }
  Transform* root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const { return children_.at(index); }
  // Moves under a new parent (nullptr: to the scene root). With
  // worldPositionStays the object keeps its world position, rotation and scale.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  // A descendant by a path of names separated by "/", such as "panel/button".
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;
  int GetSiblingIndex() const;
  // Moves among its siblings (clamped to their range): the order children
  // are drawn and laid out in.
  void SetSiblingIndex(int index);

  Vector3 localPosition{};
  Quaternion localRotation{};
  Vector3 localScale = Vector3::One();

  Vector3 position() const;
  void SetPosition(Vector3 world);
  Quaternion rotation() const;
  void SetRotation(Quaternion world);
  void SetPositionAndRotation(Vector3 world, Quaternion rotation);
  // Rotations as degrees about x, y and z (Quaternion::Euler).
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
  Vector3 localEulerAngles() const { return localRotation.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 degrees) { localRotation = Quaternion::Euler(degrees); }
  // The world scale as a vector: exact without rotations under non-uniform scales.
  Vector3 lossyScale() const;
  // The transform's own axes in world space; setting one turns the transform.
  Vector3 right() const { return rotation() * Vector3::Right(); }
  Vector3 up() const { return rotation() * Vector3::Up(); }
  Vector3 forward() const { return rotation() * Vector3::Forward(); }
  void SetRight(Vector3 direction) { SetRotation(Quaternion::FromToRotation(Vector3::Right(), direction)); }
  void SetUp(Vector3 direction) { SetRotation(Quaternion::FromToRotation(Vector3::Up(), direction)); }
  void SetForward(Vector3 direction) { SetRotation(Quaternion::LookRotation(direction)); }

  // Moves by `translation`, along the world's axes or the transform's own.
  void Translate(Vector3 translation, Space relativeTo = Space::Self);
  // Along the axes of another transform (the world's for nullptr).
  void Translate(Vector3 translation, const Transform* relativeTo);
  // Turns by Euler angles (z, then x, then y), about the world's axes or its own.
  void Rotate(Vector3 eulers, Space relativeTo = Space::Self);
  void Rotate(Vector3 axis, float degrees, Space relativeTo = Space::Self);
  // Turns about an axis through a world point: position and rotation.
  void RotateAround(Vector3 point, Vector3 axis, float degrees);
  // Turns so that forward points at the target and up leans toward worldUp.
  void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::Up());

  // Points between this transform's local space and world space.
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  // Directions: rotation only, the length kept.
  Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
  Vector3 InverseTransformDirection(Vector3 world) const { return Quaternion::Inverse(rotation()) * world; }
  // Vectors: rotation and scale, no position.
  Vector3 TransformVector(Vector3 local) const { return rotation() * Vector3::Scale(lossyScale(), local); }
  Vector3 InverseTransformVector(Vector3 world) const;
  // Moves every child to the scene root, keeping its world pose.
  void DetachChildren();

 private:
  friend class GameObject;
  // `turn` applied after the local rotation, or before the world one.
  void Turn(Quaternion turn, Space relativeTo);
  GameObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

class GameObject : public Object {
 public:
  // A new active object at the root of the current scene.
  static GameObject* Create(std::string name = "GameObject");
  // The first active object of that name in any loaded scene; a name with
  // "/" is a path from a root object ("/ui/panel" or "ui/panel").
  static GameObject* Find(std::string_view nameOrPath);
  // The first active object with that tag, and all of them.
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
  // Destroys the object (with its children) or component at the end of the frame.
  static void Destroy(Object* object);
  // The same once `delay` seconds of scaled time have passed (at once for 0 or less).
  static void Destroy(Object* object, float delay);
  // Whether `component` is the engine's own record of such a pending
  // destruction, which belongs to the original object: copies go without it.
  static bool IsPendingDestroy(const Component& component);
  static void DontDestroyOnLoad(GameObject* object);
  // A template object: in no scene and not in the engine's list (Find never
  // sees it); its components are attached without ever running. The pointer
  // owns it, and it owns its children made with AddTemplateChild.
  static std::shared_ptr<GameObject> CreateTemplate(std::string name);
  // A deep copy of `original` (a template or a live tree) in the current
  // scene, under `parent` or at the root: new instance ids, the root named
  // name + "(Clone)", the same transforms, layers, active flags and
  // components with every writable property; references to objects and
  // components inside the tree point into the copy.
  static GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);

  explicit GameObject(std::string name);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int layer = 0;
  std::string tag = "Untagged";
  bool CompareTag(std::string_view other) const { return tag == other; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  // 0 for objects that survive scene changes, -1 for template objects, else
  // the scene they belong to.
  int sceneId() const { return sceneId_; }
  bool isTemplate() const { return sceneId_ == kTemplateScene; }
  // Template objects only: a new template child, owned by this object.
  GameObject* AddTemplateChild(std::string name);
  // Template objects only: trades name, layer, tag, active flag, local
  // transform, components and children with the template `other`, so that
  // whoever holds this template makes the other's tree from now on. Copies
  // made before keep what they had; a component held elsewhere stays usable.
  void SwapTemplate(GameObject& other);

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto component = std::make_shared<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren() const;
  // Every component of type T of this object and its descendants, depth
  // first in sibling order, appended to `out`; those of inactive objects
  // only with `includeInactive`.
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

 private:
  friend class Engine;
  friend class Transform;
  void Attach(std::shared_ptr<Component> component);
  void RefreshActiveInHierarchy();

  static constexpr int kTemplateScene = -1;
  std::string name_;
  Transform transform_{*this};
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  int sceneId_ = 1;
  std::vector<std::shared_ptr<Component>> components_;
  std::vector<std::shared_ptr<GameObject>> templateChildren_;
};

template <class T>
T* GameObject::GetComponentInChildren() const {
  if (!activeInHierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (int i = 0; i < transform_.childCount(); ++i)
    if (auto* t = transform_.GetChild(i)->gameObject()->GetComponentInChildren<T>()) return t;
  return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) out.push_back(t);
  for (int i = 0; i < transform_.childCount(); ++i)
    transform_.GetChild(i)->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
}

}  // namespace engine
