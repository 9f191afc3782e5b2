/*
 * Describes GameObject, Transform and Component to the script class registry, all under "Engine".
 * A script can get an object from Find and then move between it and its transform through the
 * properties registered on both. Script writes to name and enabled go through the C++ setters.
 */
#include "engine/GameObject_lua.h"

#include "engine/ClassRegistry.h"
#include "engine/GameObject.h"

namespace engine {

void RegisterGameObject(ClassRegistry& registry) {
  // Scene objects are held weakly by scripts: a destroyed one reads as destroyed.
  auto& o = registry.Class<GameObject>("GameObject", "Engine");
  o.Static("Find", [](const std::string& name) { return GameObject::Find(name); });
  o.Property("name", [](const GameObject& g) { return g.name(); },
             [](GameObject& g, std::string name) { g.SetName(std::move(name)); });
  // Bound with a getter alone; scripts change the active state through SetActive.
  o.Property("activeSelf", &GameObject::activeSelf);
  o.Property("activeInHierarchy", &GameObject::activeInHierarchy);
  o.Method("SetActive", &GameObject::SetActive);
  o.Method("GetInstanceID", &GameObject::GetInstanceID);
  o.Field("layer", &GameObject::layer);

  // transform() yields a reference, and its address is handed on so that scripts reach the
  // object's own transform, not a copy.
  o.Property("transform", [](GameObject& g) { return &g.transform(); });

  // A transform handle watches its object, so it reads as destroyed with it.
  auto& tr = registry.Class<Transform>("Transform", "Engine");
  tr.Property("gameObject", &Transform::gameObject);
  tr.Property("parent", &Transform::parent);
  tr.Property("childCount", &Transform::childCount);
  tr.Method("GetChild", &Transform::GetChild);
  tr.Method("Find", [](const Transform& t, const std::string& path) { return t.Find(path); });
  // Two forms, because default arguments are not part of a function's type: this one lets the C++
  // call settle what happens without `stays`.
  tr.Method("SetParent", [](Transform& t, Transform* parent) { t.SetParent(parent); });
  tr.Method("SetParent", [](Transform& t, Transform* parent, bool stays) { t.SetParent(parent, stays); });
  tr.Method("GetSiblingIndex", &Transform::GetSiblingIndex);

  auto& c = registry.Class<Component>("Component", "Engine");
  c.Property("transform", [](const Component& component) { return &component.transform(); });
  c.Property("gameObject", &Component::gameObject);
  c.Property("enabled", &Component::enabled, &Component::SetEnabled);
}

}  // namespace engine
