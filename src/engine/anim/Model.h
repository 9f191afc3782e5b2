#pragma once
// A model as the engine keeps it: a tree of nodes, skinned meshes bound to
// some of them, and animation clips. The pack tool writes it from glTF
// (GltfImport.h) as JSON text, so a bundle carries it as a text asset;
// docs/media.md describes the form. Instantiate turns it into scene objects.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"

namespace engine {

struct ModelNode {
  std::string name;
  int parent = -1;  // a node earlier in the list; -1 for the model's root object
  Vector3 position{};
  Quaternion rotation{};
  Vector3 scale = Vector3::One();
};

struct ModelMesh {
  int node = 0;  // drawn by a SkinnedMeshRenderer on this node
  std::shared_ptr<Mesh> mesh;
  std::vector<int> bones;  // nodes, in the order of the mesh's weights and bind poses
  int rootBone = -1;
};

struct Model {
  std::string name;  // of the root object
  std::vector<ModelNode> nodes;
  std::vector<ModelMesh> meshes;
  // Curves name nodes by their path below the root object.
  std::vector<std::shared_ptr<AnimationClip>> clips;
  std::vector<std::string> clipTexts;  // the clips' text form, as written

  // Nothing, with `error` saying where, for a text not in the form.
  static std::unique_ptr<Model> Parse(std::string_view text, std::string& error);
  std::string Write() const;

  // The root object named `name` (under `parent`, or at the scene's root)
  // with a child object per node, a SkinnedMeshRenderer per mesh and, with
  // clips, an Animation holding them by name (not playing by itself).
  GameObject* Instantiate(Transform* parent = nullptr) const;
  // A node's path of names below the root object ("hips/spine").
  std::string PathOf(int node) const;
};

}  // namespace engine
