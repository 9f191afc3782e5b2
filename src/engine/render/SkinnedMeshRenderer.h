#pragma once
// A mesh moved by bones: each vertex follows up to four bone transforms,
// weighted, from where its bind pose says the bone stood when the mesh was
// bound. Skinned on the CPU into a vertex buffer the renderer keeps, once a
// frame however many cameras draw it.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
 public:
  std::shared_ptr<Mesh> sharedMesh;

  // Bone i of the mesh's weights and bind poses. A missing or destroyed
  // bone leaves its share of a vertex where the mesh has it.
  std::vector<Transform*> bones() const;
  void SetBones(const std::vector<Transform*>& bones);
  // Drawn in its space (the renderer's own without one); the pose is the same.
  Transform* rootBone() const;
  void SetRootBone(Transform* bone) { rootBone_ = bone ? bone->gameObject() : nullptr; }

  // The current pose as a mesh in this renderer's space (scale included):
  // positions skinned, everything else copied.
  void BakeMesh(Mesh& mesh);

  void Render(RenderContext& context, int index) override;

 private:
  // Fills skinned_ with the pose in the space whose world-to-local matrix is given.
  void Skin(const Matrix4x4& worldToSpace);

  // Held by their objects, so that a destroyed bone reads as gone.
  std::vector<Ref<GameObject>> bones_;
  Ref<GameObject> rootBone_;
  std::vector<Matrix4x4> boneMatrices_;
  std::vector<Vertex> skinned_;
  DeviceResource vertexBuffer_{ResourceKind::Buffer};
  std::int64_t skinnedFrame_ = -1;
};

}  // namespace engine
