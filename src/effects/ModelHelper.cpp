/*
 * Rebinds the skinned meshes of a costume to the skeleton of a base model. BuildModel indexes the
 * given bones by name, collects the costume's active renderers, translates each one's bone list
 * into base bones, and hands mesh, bones and root bone to a renderer obtained from
 * AddSkinnedMeshRendererToChild. The bone names are the only link between the two skeletons, so
 * they have to match exactly.
 */
#include "effects/ModelHelper.h"

#include <fmt/format.h>

#include <map>

#include "engine/core/Log.h"

namespace Holmfast {
namespace {

// Depth first, parents before children, as the engine lists components in children.
void CollectSkinnedRenderers(engine::GameObject& object, std::vector<engine::SkinnedMeshRenderer*>& out) {
  // An inactive object ends the descent, so nothing below it is collected either. An inactive
  // costume root therefore gives BuildModel an empty list, not an absent one.
  if (!object.activeInHierarchy()) return;
  for (auto& component : object.components())
    if (auto* renderer = dynamic_cast<engine::SkinnedMeshRenderer*>(component.get()); renderer && renderer->IsAlive())
      out.push_back(renderer);
  auto& transform = object.transform();
  for (int i = 0; i < transform.childCount(); ++i) CollectSkinnedRenderers(*transform.GetChild(i)->gameObject(), out);
}

}  // namespace

std::optional<std::vector<engine::SkinnedMeshRenderer*>> ModelHelper::BuildModel(
    engine::GameObject* baseObject, engine::GameObject* costumeObject,
    const std::optional<std::vector<engine::Transform*>>& bonesList) {
  // An absent result means a missing argument; an empty vector means that there was nothing to
  // dress.
  if (!baseObject || !costumeObject || !bonesList) return std::nullopt;
  const std::string& baseName = baseObject->name();
  const std::string& costumeName = costumeObject->name();

  std::map<std::string, engine::Transform*> boneByName;
  for (engine::Transform* bone : *bonesList) {
    if (!bone) continue;
    const std::string& name = bone->gameObject()->name();
    // emplace keeps the first bone of a name. A later duplicate is logged and is never a target of
    // the lookups below.
    if (!boneByName.emplace(name, bone).second) engine::Log::Error(baseName + " 中的骨骼有重名 boneName:" + name);
  }

  std::vector<engine::SkinnedMeshRenderer*> renderers;
  CollectSkinnedRenderers(*costumeObject, renderers);
  std::vector<engine::SkinnedMeshRenderer*> result;
  for (engine::SkinnedMeshRenderer* renderer : renderers) {
    const std::string& objectName = renderer->gameObject()->name();
    if (!renderer->sharedMesh) {
      engine::Log::Error(fmt::format("获取不到网格信息 MeshGameObjectName:{0} MeshName:{1}", costumeName, objectName));
      // Such a renderer adds no entry, so the result can be shorter than the list of collected
      // renderers.
      continue;
    }
    const std::vector<engine::Transform*> meshBones = renderer->bones();
    std::vector<engine::Transform*> bones;
    for (int subMesh = 0; subMesh < renderer->sharedMesh->subMeshCount(); ++subMesh) {
      for (std::size_t j = 0; j < meshBones.size(); ++j) {
        engine::Transform* bone = meshBones[j];
        if (!bone) {
          engine::Log::Error(fmt::format("时装Mesh中引用了不存在的骨骼 BaseBone:{0} MeshBone:{1} BoneIndex(1开始):{2}",
                                         baseName, costumeName, j + 1));
          // Vertices refer to bones by index, so a bone that is not found must still take its
          // slot. With bones hip, missing, hand, the hand has to stay at index 2.
          bones.push_back(nullptr);
        } else if (auto found = boneByName.find(bone->gameObject()->name()); found != boneByName.end()) {
          bones.push_back(found->second);
        } else {
          engine::Log::Error(fmt::format("在基础骨骼中找不到指定骨骼 BaseBone:{0} MeshBone:{1} BoneName:{2}", baseName,
                                         costumeName, bone->gameObject()->name()));
          bones.push_back(nullptr);
        }
      }
    }
    // The base object's own transform serves as root bone unless the costume's root bone has a
    // namesake in `bonesList`.
    engine::Transform* rootBone = &baseObject->transform();
    const engine::Transform* costumeRoot = renderer->rootBone();
    if (auto found = boneByName.find(costumeRoot ? costumeRoot->gameObject()->name() : std::string());
        found != boneByName.end())
      rootBone = found->second;

    // A second costume part of the same object name gets the existing renderer back, and its mesh,
    // bones and root bone are overwritten.
    engine::SkinnedMeshRenderer* target = AddSkinnedMeshRendererToChild(baseObject, objectName);
    target->sharedMesh = renderer->sharedMesh;
    target->SetBones(bones);
    target->SetRootBone(rootBone);
    result.push_back(target);
  }
  return result;
}

// `baseObject` must not be null here; BuildModel has checked it before calling.
engine::SkinnedMeshRenderer* ModelHelper::AddSkinnedMeshRendererToChild(engine::GameObject* baseObject,
                                                                        const std::string& name) {
  engine::Transform* child = baseObject->transform().Find(name);
  if (!child) {
    child = &engine::GameObject::Create(name)->transform();
    child->SetParent(&baseObject->transform(), false);
  }
  engine::GameObject* object = child->gameObject();
  // Reusing the component keeps repeated dressing from stacking renderers on one child.
  if (auto* renderer = object->GetComponent<engine::SkinnedMeshRenderer>()) return renderer;
  return object->AddComponent<engine::SkinnedMeshRenderer>();
}

}  // namespace Holmfast
