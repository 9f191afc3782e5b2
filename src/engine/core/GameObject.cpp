/*
 * Keeps the tree of transforms and the activity that follows from it, and creates, finds and
 * attaches things to the objects around them. A transform stores local values; world position,
 * rotation and scale are worked out through the parents on each read, and the setters turn a world
 * value back into a local one. A change of parent or of an object's own active flag runs
 * RefreshActiveInHierarchy down the subtree. Scene objects live in the current Engine's list,
 * while templates stay out of it and their components are not registered.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

// ---- Transform ----

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// Counts the transform itself as its own child; SetParent relies on this to refuse a transform as
// its own parent.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& siblings = parent_->children_;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  // Taken out first, so index counts places among the others: for A, B, C, moving B to 5 clamps to
  // 2 and gives A, C, B.
  std::erase(siblings, this);
  const int kept = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + kept, this);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // A cycle would make the walks up the parents, such as root() and position(), run without end.
  if (parent && parent->IsChildOf(this)) {
    Log::Error("Transform.SetParent: a transform cannot become a child of its own descendant");
    return;
  }
  if (parent && parent->owner_.isTemplate() != owner_.isTemplate()) {
    Log::Error("Transform.SetParent: a template object and a scene object cannot be parent and child");
    return;
  }
  // Read before parent_ changes, because these values are worked out through the old parent.
  Vector3 worldPosition = position();
  Quaternion worldRotation = rotation();
  Vector3 worldScale = lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    owner_.sceneId_ = parent_->owner_.sceneId_;
  }
  if (worldPositionStays) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
    Vector3 parentScale = parent_ ? parent_->lossyScale() : Vector3::One();
    // A parent scale of 0 on an axis gives 0 instead of a division by zero; a world scale of 4
    // under a parent scale of 2 gives 2.
    auto div = [](float a, float b) { return b == 0 ? 0 : a / b; };
    localScale = {div(worldScale.x, parentScale.x), div(worldScale.y, parentScale.y), div(worldScale.z, parentScale.z)};
  }
  owner_.RefreshActiveInHierarchy();
}

// Walks down one level per name, inactive children included, and takes the first match without
// going back: if the first of two children A has no B, "A/B" finds nothing. An empty path gives
// this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (Transform* child : t->children_)
      if (child->owner_.name() == name) {
        next = child;
        break;
      }
    if (!next) return nullptr;
    t = next;
  }
  return const_cast<Transform*>(t);
}

// Scale, then rotation, then offset, up through the ancestors: a local x of 3 under an unrotated
// root at 10 with scale 2 is at 3 * 2 + 10 = 16.
Vector3 Transform::position() const {
  if (!parent_) return localPosition;
  return parent_->rotation() * Vector3::Scale(parent_->lossyScale(), localPosition) + parent_->position();
}

// Undoes position() in reverse order: 16 under that same root becomes (16 - 10) / 2 = 3.
void Transform::SetPosition(Vector3 world) {
  if (!parent_) {
    localPosition = world;
    return;
  }
  Vector3 local = Quaternion::Inverse(parent_->rotation()) * (world - parent_->position());
  Vector3 s = parent_->lossyScale();
  auto div = [](float a, float b) { return b == 0 ? 0 : a / b; };
  localPosition = {div(local.x, s.x), div(local.y, s.y), div(local.z, s.z)};
}

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation : localRotation; }

void Transform::SetRotation(Quaternion world) {
  localRotation = parent_ ? Quaternion::Inverse(parent_->rotation()) * world : world;
}

Vector3 Transform::lossyScale() const {
  return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale) : localScale;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  return rotation() * Vector3::Scale(lossyScale(), local) + position();
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const { return InverseTransformVector(world - position()); }

Vector3 Transform::InverseTransformVector(Vector3 world) const {
  Vector3 local = Quaternion::Inverse(rotation()) * world;
  Vector3 s = lossyScale();
  auto div = [](float a, float b) { return b == 0 ? 0 : a / b; };
  return {div(local.x, s.x), div(local.y, s.y), div(local.z, s.z)};
}

void Transform::SetPositionAndRotation(Vector3 world, Quaternion rotation) {
  SetPosition(world);
  SetRotation(rotation);
}

void Transform::Translate(Vector3 translation, Space relativeTo) {
  SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

void Transform::Translate(Vector3 translation, const Transform* relativeTo) {
  SetPosition(position() + (relativeTo ? relativeTo->TransformDirection(translation) : translation));
}

void Transform::Turn(Quaternion turn, Space relativeTo) {
  if (relativeTo == Space::Self)
    localRotation = localRotation * turn;
  else
    SetRotation(turn * rotation());
}

void Transform::Rotate(Vector3 eulers, Space relativeTo) { Turn(Quaternion::Euler(eulers), relativeTo); }

void Transform::Rotate(Vector3 axis, float degrees, Space relativeTo) {
  Turn(Quaternion::AngleAxis(degrees, axis), relativeTo);
}

// Swings the offset from point and turns the object by the same amount: from (1, 0, 0), half a
// turn about the y axis through the origin leads to (-1, 0, 0).
void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
  const Quaternion turn = Quaternion::AngleAxis(degrees, axis);
  SetPosition(point + turn * (position() - point));
  SetRotation(turn * rotation());
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
  const Vector3 direction = worldPosition - position();
  if (direction.sqrMagnitude() > 0) SetRotation(Quaternion::LookRotation(direction, worldUp));
}

// Each SetParent takes the child out of children_, so the loop ends; going from the back moves no
// other entries.
void Transform::DetachChildren() {
  while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

// ---- GameObject ----

GameObject::GameObject(std::string name) : name_(std::move(name)) {}
GameObject::~GameObject() {
  // A component may outlive its object (a widget keeps the atlas it draws
  // with): it then belongs to no object, rather than to a freed one.
  for (auto& component : components_) component->gameObject_ = nullptr;
}

GameObject* GameObject::Create(std::string name) { return Engine::Current().CreateObject(std::move(name)); }

GameObject* GameObject::Find(std::string_view nameOrPath) { return Engine::Current().Find(nameOrPath); }

GameObject* GameObject::FindWithTag(std::string_view tag) {
  for (auto& object : Engine::Current().objects())
    if (object->IsAlive() && object->activeInHierarchy() && object->tag == tag) return object.get();
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> found;
  for (auto& object : Engine::Current().objects())
    if (object->IsAlive() && object->activeInHierarchy() && object->tag == tag) found.push_back(object.get());
  return found;
}

void GameObject::Destroy(Object* object) { Engine::Current().Destroy(object); }

namespace {
// Destroys its target, its own object or one of that object's components,
// once a delay of scaled time has passed; it goes with the object.
class DelayedDestroy final : public Component {
 public:
  void Begin(Object* target, float delay) { StartRoutine(Run(Ref<Object>(target), delay)); }

 private:
  // Takes its arguments by value, since the coroutine outlives the Begin call that made it; the
  // Ref lets it notice that the target went first.
  static Routine Run(Ref<Object> target, float delay) {
    co_await WaitSeconds(delay);
    if (Object* t = target.get()) GameObject::Destroy(t);
  }
};
}  // namespace

void GameObject::Destroy(Object* object, float delay) {
  if (delay <= 0 || !object || !object->IsAlive()) return Destroy(object);
  GameObject* owner = dynamic_cast<GameObject*>(object);
  if (!owner)
    if (auto* component = dynamic_cast<Component*>(object)) owner = component->gameObject();
  if (!owner || owner->isTemplate()) return;
  // The helper sits on the owner, so its routine is cancelled if the owner is destroyed earlier.
  owner->AddComponent<DelayedDestroy>()->Begin(object, delay);
}

// True for the helper component itself, not for the component or object it is going to destroy.
bool GameObject::IsPendingDestroy(const Component& component) {
  return dynamic_cast<const DelayedDestroy*>(&component) != nullptr;
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
  if (!object || object->isTemplate()) return;
  // Only whole trees survive a scene change: the root carries the mark.
  Transform* root = object->transform().root();
  auto mark = [](auto& self, Transform* t) -> void {
    // The engine's scene ids start at 1, so LoadScene does not match 0.
    t->gameObject()->sceneId_ = 0;
    for (int i = 0; i < t->childCount(); ++i) self(self, t->GetChild(i));
  };
  mark(mark, root);
}

// Not entered in the engine's objects, so the returned pointer is what keeps it alive, and neither
// the scene searches nor LoadScene see it.
std::shared_ptr<GameObject> GameObject::CreateTemplate(std::string name) {
  auto object = std::make_shared<GameObject>(std::move(name));
  object->sceneId_ = kTemplateScene;
  return object;
}

GameObject* GameObject::AddTemplateChild(std::string name) {
  if (!isTemplate()) throw std::logic_error("AddTemplateChild on an object that is no template");
  auto child = CreateTemplate(std::move(name));
  child->transform_.SetParent(&transform_, false);
  templateChildren_.push_back(child);
  return child.get();
}

// Exchanges the contents while both objects keep their addresses and their own parents, so
// pointers to either stay good.
void GameObject::SwapTemplate(GameObject& other) {
  if (!isTemplate() || !other.isTemplate()) throw std::logic_error("SwapTemplate on an object that is no template");
  std::swap(name_, other.name_);
  std::swap(layer, other.layer);
  std::swap(tag, other.tag);
  std::swap(activeSelf_, other.activeSelf_);
  std::swap(transform_.localPosition, other.transform_.localPosition);
  std::swap(transform_.localRotation, other.transform_.localRotation);
  std::swap(transform_.localScale, other.transform_.localScale);
  std::swap(components_, other.components_);
  // The back pointers must follow the swapped lists, or gameObject() would name the other
  // template.
  for (auto& component : components_) component->gameObject_ = this;
  for (auto& component : other.components_) component->gameObject_ = &other;
  std::swap(templateChildren_, other.templateChildren_);
  // SetParent takes each child off the other object and appends it here, in the order of
  // templateChildren_; local poses stay as they are.
  for (auto& child : templateChildren_) child->transform_.SetParent(&transform_, false);
  for (auto& child : other.templateChildren_) child->transform_.SetParent(&other.transform_, false);
  RefreshActiveInHierarchy();
  other.RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActiveInHierarchy();
}

// Goes from parent to children, as each reads its parent's fresh result. activeSelf_ is left
// alone, so switching a parent off and on again returns the children to their own setting.
void GameObject::RefreshActiveInHierarchy() {
  Transform* parent = transform_.parent();
  activeInHierarchy_ = activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy_);
  // The callbacks may change the lists; walk copies.
  auto components = components_;
  for (auto& c : components)
    if (c->IsAlive()) c->RefreshActive();
  auto children = transform_.children_;
  for (Transform* child : children) child->owner_.RefreshActiveInHierarchy();
}

void GameObject::Attach(std::shared_ptr<Component> component) {
  component->gameObject_ = this;
  Component* raw = component.get();
  components_.push_back(std::move(component));
  if (isTemplate()) return;  // template components never run
  Engine::Current().Register(raw);
  // Comes last, because callbacks it sets off must find the component attached and registered.
  raw->RefreshActive();
}

}  // namespace engine
