#include "script/UtilObjects.h"

#include "engine/core/Engine.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/reflect/ClassRegistry.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace Holmfast::Util {
using engine::GameObject;
using engine::Transform;

// ---- lookups ----

GameObject* Child(GameObject* obj, const std::string& subnode) {
  return obj ? Child(&obj->transform(), subnode) : nullptr;
}

GameObject* Child(Transform* transform, const std::string& subnode) {
  if (!transform) return nullptr;
  // Find gives null for a path that leads nowhere, and ObjectOf carries that null through to the
  // caller.
  return detail::ObjectOf(transform->Find(subnode));
}

GameObject* Peer(GameObject* obj, const std::string& subnode) {
  return obj ? Peer(&obj->transform(), subnode) : nullptr;
}

GameObject* Peer(Transform* transform, const std::string& subnode) {
  // A root object has no parent to search below.
  if (!transform || !transform->parent()) return nullptr;
  // The path starts at the parent, so it reaches siblings, what lies below them and the object
  // itself: from a/b, the path "c/d" gives a/c/d.
  return detail::ObjectOf(transform->parent()->Find(subnode));
}

GameObject* FindRootObject(const std::string& name) { return GameObject::Find(name); }

std::string GetActiveSceneName() { return engine::Engine::Current().sceneName(); }

void ClearChild(Transform* transform) {
  if (!transform) return;
  // Counting down keeps the indexes still to be visited valid, even if a child leaves the list
  // while the loop runs.
  for (int i = transform->childCount() - 1; i >= 0; --i) GameObject::Destroy(transform->GetChild(i)->gameObject());
}

namespace {
// Pre-order over the active part of the hierarchy; an inactive object hides
// everything below it.
template <class Visit>
bool WalkActive(Transform* t, Visit&& visit) {
  // True means carry on: the hidden branch is skipped but its siblings are still visited. False,
  // which comes from the visitor, ends the walk at every level.
  if (!t->gameObject()->activeInHierarchy()) return true;
  if (!visit(t)) return false;
  for (int i = 0; i < t->childCount(); ++i)
    if (!WalkActive(t->GetChild(i), visit)) return false;
  return true;
}
}  // namespace

std::vector<Transform*> GetTransformByNames(Transform* transform, const std::vector<std::string>& names) {
  std::vector<Transform*> found;
  if (!transform) return found;
  // The tree is walked once and the list is searched from its start for each name, so a name given
  // twice yields the same transform twice.
  std::vector<Transform*> all = GetAllTransform(transform);
  for (const std::string& name : names)
    for (Transform* t : all)
      if (t->gameObject()->name() == name) {
        found.push_back(t);
        break;
      }
  return found;
}

std::vector<Transform*> GetAllTransform(Transform* transform) {
  std::vector<Transform*> all;
  if (transform)
    WalkActive(transform, [&](Transform* t) {
      all.push_back(t);
      return true;
    });
  return all;
}

// ---- layers ----

namespace {
// There is no active test here, unlike in WalkActive; with one, an object switched on later would
// show up on its old layer.
void SetLayerBelow(Transform* t, int layer) {
  t->gameObject()->layer = layer;
  for (int i = 0; i < t->childCount(); ++i) SetLayerBelow(t->GetChild(i), layer);
}
}  // namespace

void SetLayer(GameObject* obj, const std::string& layerName) {
  if (!obj || layerName.empty()) {
    std::string object = obj ? obj->name() + " (Engine.GameObject)" : "";
    engine::Log::Error("gameObject is null or layerName is null. gameObject: " + object + " layerName: " + layerName);
    return;
  }
  int layer = engine::LayerMask::NameToLayer(layerName);
  if (layer < 0) {
    engine::Log::Error("SetLayer: no layer named " + layerName);
    return;
  }
  SetLayerBelow(&obj->transform(), layer);
}

std::string GetLayer(GameObject* obj) { return obj ? engine::LayerMask::LayerToName(obj->layer) : std::string(); }

// ---- input and sound ----

bool IsButtonDown_Fire1() { return engine::Input::GetButtonDown("Fire1"); }

void SetAudioSourceRolloffMode(engine::AudioSource* source, int mode) {
  if (!source) return;
  // The cast to the enum checks nothing itself, so the range is tested first: with Custom as 2,
  // both -1 and 3 are refused.
  if (mode < 0 || mode > static_cast<int>(engine::AudioRolloffMode::Custom)) {
    engine::Log::Error("SetAudioSourceRolloffMode: no roll-off mode " + std::to_string(mode));
    return;
  }
  source->rolloffMode = static_cast<engine::AudioRolloffMode>(mode);
}

// ---- transforms ----

void SetTransform(Transform* transform, int type, float x, float y, float z, bool local) {
  if (!transform) return;
  engine::Vector3 v{x, y, z};
  switch (type) {
    case 1:
      if (local)
        transform->localPosition = v;
      else
        transform->SetPosition(v);
      break;
    case 2: {
      engine::Quaternion q = engine::Quaternion::Euler(x, y, z);
      if (local)
        transform->localRotation = q;
      else
        transform->SetRotation(q);
      break;
    }
    default: transform->localScale = v; break;
  }
}

void SetGameObject(GameObject* obj, int type, float x, float y, float z, bool local) {
  if (obj) SetTransform(&obj->transform(), type, x, y, z, local);
}

// ---- components by class name ----

const engine::ClassInfo* GetType(const std::string& nameSpace, const std::string& className) {
  return engine::ClassRegistry::Instance().Find(nameSpace + "." + className);
}

engine::Component* AddComponent(GameObject* obj, const std::string& assembly, const std::string& classname) {
  if (!obj) return nullptr;
  const engine::ClassInfo* type = GetType(assembly, classname);
  std::string fullName = assembly + "." + classname;
  if (!type) {
    engine::Log::Error("AddComponent: no class " + fullName + " in module " + assembly);
    return nullptr;
  }
  // A class can be registered without being attachable; an empty addComponent marks that case, and
  // calling it would fail, so it gets its own error.
  if (!type->addComponent) {
    engine::Log::Error("AddComponent: " + fullName + " is not a component that can be added");
    return nullptr;
  }
  engine::ObjectHandle handle = type->addComponent(*obj);
  // The cast gives nullptr when the new object is not a Component, so a caller must test the
  // result even after the checks above.
  return dynamic_cast<engine::Component*>(handle.sceneRaw);
}

// ---- renderers ----

void SetSkinnedMeshRendererEnabled(Transform* transform, bool enabled) {
  if (!transform) return;
  // A destroyed component can stay in the list until the end of the frame, so IsAlive keeps the
  // switch off those.
  for (const auto& component : transform->gameObject()->components())
    if (auto* skinned = dynamic_cast<engine::SkinnedMeshRenderer*>(component.get()); skinned && skinned->IsAlive())
      skinned->SetEnabled(enabled);
  for (int i = 0; i < transform->childCount(); ++i) SetSkinnedMeshRendererEnabled(transform->GetChild(i), enabled);
}

// ---- animation ----

namespace {
// The pointer refers to the controller's own list, not a copy, so use it at once and do not store
// it.
const std::vector<std::shared_ptr<const engine::AnimationClip>>* ClipsOf(const engine::Animator* animator) {
  if (!animator || !animator->runtimeAnimatorController()) return nullptr;
  return &animator->runtimeAnimatorController()->animationClips();
}
}  // namespace

float GetAnimatorClipTime(const engine::Animator* animator, const std::string& clipName) {
  const engine::AnimationClip* clip = animator ? animator->FindClip(clipName) : nullptr;
  return clip ? clip->length() : 0;
}

bool CheckAnimatorHaveAnimation(const engine::Animator* animator, const std::string& clipName) {
  return !clipName.empty() && animator && animator->FindClip(clipName);
}

int GetAnimationNameSum(const engine::Animator* animator, const std::string& animationName) {
  const auto* clips = ClipsOf(animator);
  if (!clips) return 0;
  int sum = 0;
  // This is a substring match that respects case: "run" counts both "run" and "run_fast" but not
  // "Run". An empty animationName is found in every clip name, so it counts all clips.
  for (const auto& clip : *clips)
    if (clip->name().find(animationName) != std::string::npos) ++sum;
  return sum;
}

}  // namespace Holmfast::Util
