/*
 * Clones a GameObject tree in two passes. CopyShape first builds the objects and components and
 * records which copy stands for which original; CopyFields then moves the registered property
 * values across. The split matters because a field may refer to an object that comes later in the
 * tree, so the map has to be complete before Remap reads it. References into the original tree are
 * turned to the copy, and other values pass through as they are.
 */
#include "engine/core/ObjectCopy.h"

#include <exception>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {

// typeid on the reference gives the object's dynamic class, and dynamic_cast to void* gives the
// address of the most derived object. The two belong together, since ComponentField casts from
// that address using that type.
RegisteredComponent::RegisteredComponent(Component& component)
    : type(ClassRegistry::Instance().Find(std::type_index(typeid(component)))),
      self(dynamic_cast<void*>(&component)) {}

std::vector<ComponentField> WritableFields(const ClassInfo& type) {
  std::vector<const ClassInfo*> chain;
  for (const ClassInfo* c = &type; c; c = c->BaseClass()) chain.push_back(c);
  // Derived classes claim their names first, then the list is laid out base first.
  std::unordered_set<std::string> claimed;
  std::vector<std::vector<ComponentField>> perClass;
  for (const ClassInfo* c : chain) {
    auto& own = perClass.emplace_back();
    // The name is claimed before readOnly is tested, so a read-only property in a derived class
    // also hides a writable one of the same name in a base.
    for (const PropertyInfo& p : c->properties)
      if (claimed.insert(p.name).second && !p.readOnly()) own.push_back({c, &p});
  }
  std::vector<ComponentField> fields;
  // perClass runs from the derived class to the root, so walking it backwards puts the bases
  // first.
  for (auto it = perClass.rbegin(); it != perClass.rend(); ++it) fields.insert(fields.end(), it->begin(), it->end());
  return fields;
}

namespace {

class TreeCopy {
 public:
  GameObject* Run(const GameObject& original, Transform* parent, std::string rootName) {
    GameObject* root = GameObject::Create(std::move(rootName));
    // Inactive while it is built, so that components wake with their fields set.
    root->SetActive(false);
    CopyShape(original, *root);
    // Runs only once the whole tree exists; a field copied earlier could miss its target in
    // copies_ and keep pointing at the original.
    for (auto& [from, to] : components_) CopyFields(*from, *to);
    root->transform().SetParent(parent, false);
    // Comes last: components may wake here, with their fields already set and the root under its
    // parent.
    root->SetActive(original.activeSelf());
    return root;
  }

 private:
  void CopyShape(const GameObject& from, GameObject& to) {
    copies_[&from] = &to;
    const Transform& t = from.transform();
    to.transform().localPosition = t.localPosition;
    to.transform().localRotation = t.localRotation;
    to.transform().localScale = t.localScale;
    to.layer = from.layer;
    to.tag = from.tag;
    for (const auto& component : from.components()) {
      // A skipped component gets no entry in copies_, so a field that refers to it keeps its
      // original value.
      if (!component->IsAlive() || GameObject::IsPendingDestroy(*component)) continue;
      RegisteredComponent source(*component);
      if (!source.type || !source.type->addComponent) {
        Log::Warning("GameObject.Instantiate: \"" + from.name() + "\" has a component of an unregistered class (" +
                     typeid(*component).name() + "); the copy goes without it");
        continue;
      }
      auto* copy = dynamic_cast<Component*>(source.type->addComponent(to).sceneRaw);
      copies_[component.get()] = copy;
      components_.emplace_back(component.get(), copy);
    }
    for (int i = 0; i < t.childCount(); ++i) {
      const GameObject& child = *t.GetChild(i)->gameObject();
      GameObject* copy = GameObject::Create(child.name());
      copy->SetActive(child.activeSelf());
      // Attached before the recursive call adds components, so these are created under the
      // inactive root.
      copy->transform().SetParent(&to.transform(), false);
      CopyShape(child, *copy);
    }
  }

  void CopyFields(Component& from, Component& to) {
    RegisteredComponent source(from), target(to);
    for (const ComponentField& field : WritableFields(*source.type)) {
      // Caught field by field, so an accessor that throws costs the copy just that one value.
      try {
        Variant value = Remap(field.Get(source));
        // The property's own check decides whether the remapped value fits; a value it rejects is
        // left out without a warning, and the target keeps what it had.
        if (field.property->check(value) != Match::No) field.Set(target, value);
      } catch (const std::exception& e) {
        Log::Warning("GameObject.Instantiate: " + source.type->fullName + "." + field.property->name +
                     " not copied: " + e.what());
      }
    }
  }

  // A value that refers into the original tree, made to refer into the copy.
  Variant Remap(const Variant& value) const {
    // Arrays are rebuilt item by item, nested ones too, so a list of references into the tree ends
    // up pointing at the copies.
    if (value.isArray()) {
      Variant::Array items;
      for (const Variant& item : value.AsArray()) items.push_back(Remap(item));
      return Variant(std::move(items));
    }
    const ObjectHandle& h = value.AsObject();
    if (!h.sceneRaw) return value;
    auto it = copies_.find(h.sceneRaw);
    if (it == copies_.end()) return value;
    if (auto* object = dynamic_cast<GameObject*>(it->second)) {
      // The static_cast holds because CopyShape pairs objects with objects and components with
      // components: a GameObject copy means a GameObject original.
      const auto* original = static_cast<const GameObject*>(h.sceneRaw);
      // A transform handle watches its object: same object, the transform's identity.
      if (h.identity == &original->transform()) return Variant(MakeHandle(&object->transform()));
      return Variant(MakeHandle(object));
    }
    return Variant(MakeHandle(static_cast<Component*>(it->second)));
  }

  // Keyed by original. Both containers serve a single Run; CopyObjectTree makes a fresh TreeCopy
  // for each call.
  std::unordered_map<const Object*, Object*> copies_;
  std::vector<std::pair<Component*, Component*>> components_;
};

}  // namespace

GameObject* CopyObjectTree(const GameObject& original, Transform* parent, std::string rootName) {
  return TreeCopy().Run(original, parent, std::move(rootName));
}

GameObject* GameObject::Instantiate(const GameObject& original, Transform* parent) {
  return CopyObjectTree(original, parent, original.name() + "(Clone)");
}

}  // namespace engine
