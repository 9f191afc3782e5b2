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
  Vector3 lossyScale() const;
  // Points between this transform's local space and world space.
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;

 private:
  friend class GameObject;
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
  // Destroys the object (with its children) or component at the end of the frame.
  static void Destroy(Object* object);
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
