#pragma once
// Copies of object trees, and the component fields that copies and authored
// content read and write through the class registry.
#include <string>
#include <vector>

#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/Variant.h"

namespace engine {

class Component;
class GameObject;
class Transform;

// A component as its most derived registered class sees it; type is nullptr
// for a component of a class the registry does not describe.
struct RegisteredComponent {
  const ClassInfo* type = nullptr;
  void* self = nullptr;

  explicit RegisteredComponent(Component& component);
};

// A writable property of a class or of one of its bases, with the class
// whose pointer its accessors take.
struct ComponentField {
  const ClassInfo* owner;
  const PropertyInfo* property;

  Variant Get(const RegisteredComponent& c) const { return property->get(c.type->CastTo(c.self, owner->type)); }
  void Set(const RegisteredComponent& c, const Variant& value) const {
    property->set(c.type->CastTo(c.self, owner->type), value);
  }
};

// The bases' fields first, in registration order; a name a derived class
// declares again is listed once, as the derived class's.
std::vector<ComponentField> WritableFields(const ClassInfo& type);

// A live copy of `original`'s tree in the current scene, its root named
// `rootName` (GameObject::Instantiate; scenes keep their authored names).
GameObject* CopyObjectTree(const GameObject& original, Transform* parent, std::string rootName);

}  // namespace engine
