// Describes GameObject and Transform to the class registry, for scripts and content.
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {
namespace {

// A class scripts name by its full name ("Holmfast.TouchLoading").
const ClassInfo& NamedClass(const std::string& fullName) {
  const ClassInfo* type = ClassRegistry::Instance().Find(fullName);
  if (!type) throw std::invalid_argument("no class '" + fullName + "'");
  return *type;
}

Variant AddComponentOf(GameObject& object, const ClassInfo& type) {
  if (!type.addComponent) throw std::invalid_argument(type.fullName + " is not a component that can be added");
  return Variant(type.addComponent(object));
}

// The first live component whose registered class is `type` or derives from it.
Component* ComponentOf(const GameObject& object, const ClassInfo& type) {
  const ClassRegistry& registry = ClassRegistry::Instance();
  for (const auto& shared : object.components()) {
    Component& component = *shared;
    if (!component.IsAlive()) continue;
    const ClassInfo* info = registry.Find(std::type_index(typeid(component)));
    if (info && info->IsA(&type)) return &component;
  }
  return nullptr;
}

}  // namespace

void RegisterGameObject(ClassRegistry& registry) {
  // Scene objects are held weakly by scripts: a destroyed one reads as destroyed.
  auto& o = registry.Class<GameObject>("GameObject", "Engine");
  // The engine owns what scripts create: a new active object at the scene's root.
  o.Constructor([] { return GameObject::Create(); });
  o.Constructor([](const std::string& name) { return GameObject::Create(name); });
  o.Static("Find", [](const std::string& name) { return GameObject::Find(name); });
  // At the end of the frame, like every destruction; nil does nothing.
  o.Static("Destroy", [](GameObject* object) { GameObject::Destroy(object); });
  o.Static("Destroy", [](Component* component) { GameObject::Destroy(component); });
  o.Static("DontDestroyOnLoad", &GameObject::DontDestroyOnLoad);
  o.Static("Instantiate", [](const GameObject& original) { return GameObject::Instantiate(original); });
  o.Static("Instantiate",
           [](const GameObject& original, Transform* parent) { return GameObject::Instantiate(original, parent); });
  o.Method("AddComponent", [](GameObject& g, const std::string& name) { return AddComponentOf(g, NamedClass(name)); });
  o.Method("AddComponent", [](GameObject& g, const ClassInfo& type) { return AddComponentOf(g, type); });
  o.Method("GetComponent",
           [](const GameObject& g, const std::string& name) { return ComponentOf(g, NamedClass(name)); });
  o.Method("GetComponent", [](const GameObject& g, const ClassInfo& type) { return ComponentOf(g, type); });
  o.Property("name", [](const GameObject& g) { return g.name(); },
             [](GameObject& g, std::string name) { g.SetName(std::move(name)); });
  o.Property("activeSelf", &GameObject::activeSelf);
  o.Property("activeInHierarchy", &GameObject::activeInHierarchy);
  o.Method("SetActive", &GameObject::SetActive);
  o.Method("GetInstanceID", &GameObject::GetInstanceID);
  o.Field("layer", &GameObject::layer);
  o.Property("isTemplate", &GameObject::isTemplate);

  o.Property("transform", [](GameObject& g) { return &g.transform(); });

  // A transform handle watches its object, so it reads as destroyed with it.
  auto& tr = registry.Class<Transform>("Transform", "Engine");
  tr.Property("gameObject", &Transform::gameObject);
  tr.Property("parent", &Transform::parent);
  tr.Property("childCount", &Transform::childCount);
  tr.Method("GetChild", &Transform::GetChild);
  tr.Method("Find", [](const Transform& t, const std::string& path) { return t.Find(path); });
  tr.Method("SetParent", [](Transform& t, Transform* parent) { t.SetParent(parent); });
  tr.Method("SetParent", [](Transform& t, Transform* parent, bool stays) { t.SetParent(parent, stays); });
  tr.Method("GetSiblingIndex", &Transform::GetSiblingIndex);
  tr.Method("SetSiblingIndex", &Transform::SetSiblingIndex);
}

}  // namespace engine
