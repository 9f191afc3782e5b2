// Describes GameObject and Transform to the class registry, for scripts and content.
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {
namespace {

// A class scripts name by its full name ("Holmfast.TouchLoading").
const ClassInfo& NamedClass(const std::string& fullName) {
  // Find gives null for a name that is not registered; throwing here lets callers take a reference
  // and puts the misspelled name in the error.
  const ClassInfo* type = ClassRegistry::Instance().Find(fullName);
  if (!type) throw std::invalid_argument("no class '" + fullName + "'");
  return *type;
}

Variant AddComponentOf(GameObject& object, const ClassInfo& type) {
  // Not every registered class can be added to an object. Testing addComponent first turns such a
  // class into an error that names it, instead of a call through an empty entry.
  if (!type.addComponent) throw std::invalid_argument(type.fullName + " is not a component that can be added");
  return Variant(type.addComponent(object));
}

// The first live component whose registered class is `type` or derives from it.
Component* ComponentOf(const GameObject& object, const ClassInfo& type) {
  const ClassRegistry& registry = ClassRegistry::Instance();
  for (const auto& shared : object.components()) {
    Component& component = *shared;
    if (!component.IsAlive()) continue;
    // typeid on the reference yields the component's actual class, not Component, so the lookup
    // starts from the most derived type. A class that was never registered gives null and is
    // skipped, even when one of its bases is registered.
    const ClassInfo* info = registry.Find(std::type_index(typeid(component)));
    if (info && info->IsA(&type)) return &component;
  }
  return nullptr;
}

// Appends the matches in the order of components() and never clears `out`, because
// ComponentsInChildren passes the same vector through its whole recursion.
void ComponentsOf(const GameObject& object, const ClassInfo& type, std::vector<Component*>& out) {
  const ClassRegistry& registry = ClassRegistry::Instance();
  for (const auto& shared : object.components()) {
    if (!shared->IsAlive()) continue;
    const ClassInfo* info = registry.Find(std::type_index(typeid(*shared)));
    if (info && info->IsA(&type)) out.push_back(shared.get());
  }
}

// Depth first from the object itself, in sibling order; inactive objects
// only with includeInactive.
void ComponentsInChildren(const GameObject& object, const ClassInfo& type, bool includeInactive,
                          std::vector<Component*>& out) {
  // Returning here leaves out the whole branch below an inactive object, not just the object
  // itself.
  if (!includeInactive && !object.activeInHierarchy()) return;
  ComponentsOf(object, type, out);
  const Transform& t = object.transform();
  for (int i = 0; i < t.childCount(); ++i)
    ComponentsInChildren(*t.GetChild(i)->gameObject(), type, includeInactive, out);
}

// Stops at the first match, looking at the object before its children and finishing one child's
// branch before the next. With children A and B, a match on a grandchild under A wins over one on
// B itself.
Component* ComponentInChildren(const GameObject& object, const ClassInfo& type, bool includeInactive) {
  if (!includeInactive && !object.activeInHierarchy()) return nullptr;
  if (Component* c = ComponentOf(object, type)) return c;
  const Transform& t = object.transform();
  for (int i = 0; i < t.childCount(); ++i)
    if (Component* c = ComponentInChildren(*t.GetChild(i)->gameObject(), type, includeInactive)) return c;
  return nullptr;
}

// The object itself, then up its parents.
Component* ComponentInParent(const GameObject& object, const ClassInfo& type, bool includeInactive) {
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    const GameObject& g = *t->gameObject();
    // An inactive object is passed over but the climb goes on, since an inactive child can have an
    // active parent that holds the component.
    if (!includeInactive && !g.activeInHierarchy()) continue;
    if (Component* c = ComponentOf(g, type)) return c;
  }
  return nullptr;
}

// Turns the appending functions above into ones that return a list. `fill` runs before this
// returns, so callers may capture their arguments by reference. With no match the result is an
// empty list, not null.
std::vector<Component*> ListOf(auto&& fill) {
  std::vector<Component*> out;
  fill(out);
  return out;
}

// Each component query takes the class by name or as an Engine.Type, and
// whether to look into inactive objects too.
template <class Query>
void ComponentQuery(ClassDef<GameObject>& o, const char* name, Query query) {
  // `query` is captured by value because the registered lambdas outlive this call. The name is
  // resolved on each call rather than at registration, so classes registered later are found too.
  // Without the flag, inactive objects are left out.
  o.Method(name, [query](const GameObject& g, const std::string& type) { return query(g, NamedClass(type), false); });
  o.Method(name, [query](const GameObject& g, const ClassInfo& type) { return query(g, type, false); });
  o.Method(name, [query](const GameObject& g, const std::string& type, bool includeInactive) {
    return query(g, NamedClass(type), includeInactive);
  });
  o.Method(name, [query](const GameObject& g, const ClassInfo& type, bool includeInactive) {
    return query(g, type, includeInactive);
  });
}

}  // namespace

// Fills the definitions of GameObject, Space and Transform in the registry. A name registered
// several times gets one entry per argument list. Lambdas stand in where a C++ function is
// overloaded, has default arguments or takes a string_view, as a plain member pointer cannot
// express the choice or the default; other members are passed directly.
void RegisterGameObject(ClassRegistry& registry) {
  // Scene objects are held weakly by scripts: a destroyed one reads as destroyed.
  auto& o = registry.Class<GameObject>("GameObject", "Engine");
  // The engine owns what scripts create: a new active object at the scene's root.
  o.Constructor([] { return GameObject::Create(); });
  o.Constructor([](const std::string& name) { return GameObject::Create(name); });
  o.Static("Find", [](const std::string& name) { return GameObject::Find(name); });
  // FindWithTag and FindGameObjectWithTag are two script names for one search; only the plural
  // form below returns a list.
  o.Static("FindWithTag", [](const std::string& tag) { return GameObject::FindWithTag(tag); });
  o.Static("FindGameObjectWithTag", [](const std::string& tag) { return GameObject::FindWithTag(tag); });
  o.Static("FindGameObjectsWithTag", [](const std::string& tag) { return GameObject::FindGameObjectsWithTag(tag); });
  // At the end of the frame, like every destruction, or after a delay; nil does nothing.
  o.Static("Destroy", [](GameObject* object) { GameObject::Destroy(object); });
  // Objects and components have separate entries, although both end in the same Destroy(Object*),
  // so that a script can pass either kind of handle.
  o.Static("Destroy", [](Component* component) { GameObject::Destroy(component); });
  o.Static("Destroy", [](GameObject* object, float delay) { GameObject::Destroy(object, delay); });
  o.Static("Destroy", [](Component* component, float delay) { GameObject::Destroy(component, delay); });
  o.Static("DontDestroyOnLoad", &GameObject::DontDestroyOnLoad);
  o.Static("Instantiate", [](const GameObject& original) { return GameObject::Instantiate(original); });
  o.Static("Instantiate",
           [](const GameObject& original, Transform* parent) { return GameObject::Instantiate(original, parent); });
  o.Method("AddComponent", [](GameObject& g, const std::string& name) { return AddComponentOf(g, NamedClass(name)); });
  o.Method("AddComponent", [](GameObject& g, const ClassInfo& type) { return AddComponentOf(g, type); });
  o.Method("GetComponent",
           [](const GameObject& g, const std::string& name) { return ComponentOf(g, NamedClass(name)); });
  o.Method("GetComponent", [](const GameObject& g, const ClassInfo& type) { return ComponentOf(g, type); });
  o.Method("GetComponents", [](const GameObject& g, const std::string& name) {
    // The name is resolved before any component is looked at, so an unknown class throws instead
    // of giving an empty list.
    return ListOf([&](auto& out) { ComponentsOf(g, NamedClass(name), out); });
  });
  o.Method("GetComponents", [](const GameObject& g, const ClassInfo& type) {
    return ListOf([&](auto& out) { ComponentsOf(g, type, out); });
  });
  // ComponentInChildren already has the (object, class, flag) shape that ComponentQuery calls, so
  // it goes in as it is; the list version below needs a lambda to supply its output vector.
  ComponentQuery(o, "GetComponentInChildren", &ComponentInChildren);
  ComponentQuery(o, "GetComponentsInChildren", [](const GameObject& g, const ClassInfo& type, bool includeInactive) {
    return ListOf([&](auto& out) { ComponentsInChildren(g, type, includeInactive, out); });
  });
  ComponentQuery(o, "GetComponentInParent", &ComponentInParent);
  // The getter's deduced return type is a plain std::string, so the caller gets a copy of the name
  // and not a reference into the object.
  o.Property(
      "name", [](const GameObject& g) { return g.name(); },
      [](GameObject& g, std::string name) { g.SetName(std::move(name)); });
  // Both flags are registered without a setter: scripts change them through SetActive.
  o.Property("activeSelf", &GameObject::activeSelf);
  o.Property("activeInHierarchy", &GameObject::activeInHierarchy);
  o.Method("SetActive", &GameObject::SetActive);
  o.Method("GetInstanceID", &GameObject::GetInstanceID);
  o.Field("layer", &GameObject::layer);
  o.Field("tag", &GameObject::tag);
  o.Method("CompareTag", [](const GameObject& g, const std::string& tag) { return g.CompareTag(tag); });
  o.Property("isTemplate", &GameObject::isTemplate);

  // Hands out the address of a member stored inside the GameObject, so the pointer is good only as
  // long as the object lives. There is no setter, as an object keeps its one transform.
  o.Property("transform", [](GameObject& g) { return &g.transform(); });

  // These numbers must stay equal to the enumerators of Space, since scripts see an enum as a
  // number.
  registry.Enum<Space>("Space", "Engine", {{"World", 0}, {"Self", 1}});

  // A transform handle watches its object, so it reads as destroyed with it.
  // Setting its pose is plain math: the hottest writes of a game's scripts.
  auto& tr = registry.Class<Transform>("Transform", "Engine");
  tr.PlainValueProperties();
  tr.Property("gameObject", &Transform::gameObject);
  // A transform has no name of its own; writing this one renames its GameObject.
  tr.Property(
      "name", [](const Transform& t) { return t.gameObject()->name(); },
      [](Transform& t, std::string name) { t.gameObject()->SetName(std::move(name)); });
  // Setting the parent keeps the world pose, as SetParent(parent) does.
  tr.Property("parent", &Transform::parent, [](Transform& t, Transform* parent) { t.SetParent(parent); });
  tr.Property("root", [](Transform& t) { return t.root(); });
  tr.Property("childCount", &Transform::childCount);
  // Indices start at 0. GetChild uses vector::at, so a negative index or one not below childCount
  // throws std::out_of_range.
  tr.Method("GetChild", &Transform::GetChild);
  tr.Method("Find", [](const Transform& t, const std::string& path) { return t.Find(path); });
  tr.Method("SetParent", [](Transform& t, Transform* parent) { t.SetParent(parent); });
  tr.Method("SetParent", [](Transform& t, Transform* parent, bool stays) { t.SetParent(parent, stays); });
  // Taking the ancestor by reference means IsChildOf gets a non-null pointer from here.
  tr.Method("IsChildOf", [](const Transform& t, const Transform& parent) { return t.IsChildOf(&parent); });
  tr.Method("DetachChildren", &Transform::DetachChildren);
  tr.Method("GetSiblingIndex", &Transform::GetSiblingIndex);
  tr.Method("SetSiblingIndex", &Transform::SetSiblingIndex);

  // World values go through getter and setter functions, while the local ones are stored members
  // exposed as fields.
  tr.Property("position", &Transform::position, &Transform::SetPosition);
  tr.Field("localPosition", &Transform::localPosition);
  tr.Property("rotation", &Transform::rotation, &Transform::SetRotation);
  tr.Field("localRotation", &Transform::localRotation);
  // The angles are kept only as a quaternion, so reading them back may give other numbers for the
  // same rotation: a written 370 is not remembered as such.
  tr.Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles);
  tr.Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles);
  tr.Field("localScale", &Transform::localScale);
  tr.Property("lossyScale", &Transform::lossyScale);
  // Setting an axis replaces the whole rotation, computed from the direction alone; the earlier
  // turn about that axis is not carried over.
  tr.Property("right", &Transform::right, &Transform::SetRight);
  tr.Property("up", &Transform::up, &Transform::SetUp);
  tr.Property("forward", &Transform::forward, &Transform::SetForward);
  tr.Method("SetPositionAndRotation", &Transform::SetPositionAndRotation);

  // Lets one registration serve calls with and without a space. The fallback must match the
  // Space::Self defaults declared in Transform.
  auto space = [](std::optional<Space> s) { return s.value_or(Space::Self); };
  tr.Method("Translate", [space](Transform& t, Vector3 v, std::optional<Space> s) { t.Translate(v, space(s)); });
  // A null transform means the world's axes here, whereas a left-out Space above means the
  // transform's own.
  tr.Method("Translate", [](Transform& t, Vector3 v, Transform* relativeTo) { t.Translate(v, relativeTo); });
  tr.Method("Translate", [space](Transform& t, float x, float y, float z, std::optional<Space> s) {
    t.Translate({x, y, z}, space(s));
  });
  tr.Method("Translate", [](Transform& t, float x, float y, float z, Transform* relativeTo) {
    t.Translate({x, y, z}, relativeTo);
  });
  // An enum is a number to scripts, so (vector, number) is an axis and an
  // angle; Euler angles in a chosen space go as three numbers.
  tr.Method("Rotate", [](Transform& t, Vector3 eulers) { t.Rotate(eulers); });
  tr.Method("Rotate", [space](Transform& t, Vector3 axis, float degrees, std::optional<Space> s) {
    t.Rotate(axis, degrees, space(s));
  });
  tr.Method("Rotate", [space](Transform& t, float x, float y, float z, std::optional<Space> s) {
    t.Rotate({x, y, z}, space(s));
  });
  tr.Method("RotateAround", &Transform::RotateAround);
  auto up = [](std::optional<Vector3> u) { return u.value_or(Vector3::Up()); };
  // The target's position is read once, at the call; the transform does not follow a target that
  // moves later.
  tr.Method("LookAt", [up](Transform& t, const Transform& target, std::optional<Vector3> worldUp) {
    t.LookAt(target.position(), up(worldUp));
  });
  tr.Method("LookAt",
            [up](Transform& t, Vector3 target, std::optional<Vector3> worldUp) { t.LookAt(target, up(worldUp)); });

  // Each takes a vector or its three numbers.
  using Mapping = Vector3 (Transform::*)(Vector3) const;
  // Only the first entry spells out its pair type, which the compiler needs to deduce the list's
  // element type. Mapping fixes the signature shared by the four functions.
  for (const auto& [name, mapping] : {std::pair<const char*, Mapping>{"TransformPoint", &Transform::TransformPoint},
                                      {"InverseTransformPoint", &Transform::InverseTransformPoint},
                                      {"TransformDirection", &Transform::TransformDirection},
                                      {"InverseTransformDirection", &Transform::InverseTransformDirection}}) {
    // A copy for the lambda to capture by value: `mapping` refers into the list, which is gone
    // after the loop, while the registered method stays.
    const Mapping map = mapping;
    tr.Method(name, map);
    // The three numbers are packed into one vector, so (1, 2, 3) calls the same function as
    // Vector3{1, 2, 3}.
    tr.Method(name, [map](const Transform& t, float x, float y, float z) { return (t.*map)({x, y, z}); });
  }
  tr.Method("TransformVector", &Transform::TransformVector);
  tr.Method("InverseTransformVector", &Transform::InverseTransformVector);
}

}  // namespace engine
