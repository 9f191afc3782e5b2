#pragma once
// Dressing characters: the skinned meshes of a costume, authored against a
// skeleton with the same bone names as a base model's, are redrawn under
// the base with the base's bones, matched by name. The costume object is
// left as it is (callers usually destroy or hide it); materials are not
// carried over.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace Holmfast {

struct ModelHelper {
  // The renderers made or reused under `baseObject`, one per skinned mesh of
  // the costume's active objects; nothing when an argument is absent.
  // Problems are logged and skipped: a missing bone leaves an empty slot.
  static std::optional<std::vector<engine::SkinnedMeshRenderer*>> BuildModel(
      engine::GameObject* baseObject, engine::GameObject* costumeObject,
      const std::optional<std::vector<engine::Transform*>>& bonesList);
  // The skinned renderer of the descendant `name` of the base (found by
  // path), or of a new direct child of that name; added when missing.
  static engine::SkinnedMeshRenderer* AddSkinnedMeshRendererToChild(engine::GameObject* baseObject,
                                                                    const std::string& name);
};

}  // namespace Holmfast
