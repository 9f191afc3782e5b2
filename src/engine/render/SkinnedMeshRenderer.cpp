/*
 * Moves a mesh's vertices by its bones on the CPU and draws or exports the result. Skin does the
 * work for a given target space and leaves it in skinned_, which Render and BakeMesh share. Render
 * reuses that result within a frame, tracked by skinnedFrame_; BakeMesh overwrites it and so
 * resets the marker.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/TransformMatrix.h"
#include "engine/render/RenderPipeline.h"

namespace engine {

std::vector<Transform*> SkinnedMeshRenderer::bones() const {
  std::vector<Transform*> out;
  out.reserve(bones_.size());
  for (const auto& bone : bones_) out.push_back(bone ? &bone->transform() : nullptr);
  return out;
}

// Null bones are stored as empty entries: dropping them would shift later bones away from the
// indices that the weights and bind poses use.
void SkinnedMeshRenderer::SetBones(const std::vector<Transform*>& bones) {
  bones_.clear();
  for (Transform* bone : bones) bones_.emplace_back(bone ? bone->gameObject() : nullptr);
}

Transform* SkinnedMeshRenderer::rootBone() const {
  GameObject* root = rootBone_.get();
  return root ? &root->transform() : nullptr;
}

// Needs sharedMesh to be set; both callers check it first.
void SkinnedMeshRenderer::Skin(const Matrix4x4& worldToSpace) {
  const Mesh& mesh = *sharedMesh;
  const auto& positions = mesh.vertices();
  const auto& weights = mesh.boneWeights();
  const auto& bindposes = mesh.bindposes();
  const auto& uv = mesh.uv();
  const auto& colors = mesh.colors();

  // One matrix a bone: from the mesh's space at bind time to the target space now.
  const Matrix4x4 unskinned = worldToSpace * LocalToWorldMatrix(transform());
  // The product reads right to left: mesh to bone at bind time, bone to world now, world to
  // target. A bone that is gone or has no bind pose takes the unskinned matrix.
  boneMatrices_.resize(bones_.size());
  for (std::size_t b = 0; b < bones_.size(); ++b) {
    GameObject* bone = bones_[b].get();
    boneMatrices_[b] =
        bone && b < bindposes.size() ? worldToSpace * LocalToWorldMatrix(bone->transform()) * bindposes[b] : unskinned;
  }

  skinned_.resize(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const Vector3 p = positions[i];
    Vector3 out{};
    float total = 0;
    if (i < weights.size()) {
      const BoneWeight& w = weights[i];
      for (int k = 0; k < 4; ++k) {
        const int b = w.boneIndex[k];
        // A skipped influence adds nothing to total, so its share goes to the unskinned position
        // below: weights 0.5, 0.3 and 0.2 with the last bone out of range give total 0.8 and leave
        // 0.2.
        if (w.weight[k] <= 0 || b < 0 || static_cast<std::size_t>(b) >= boneMatrices_.size()) continue;
        out = out + TransformPoint(boneMatrices_[b], p) * w.weight[k];
        total += w.weight[k];
      }
    }
    // Weights that do not add up to one leave the rest of the vertex unmoved.
    if (total < 1) out = out + TransformPoint(unskinned, p) * (1 - total);
    const Vector2 t = i < uv.size() ? uv[i] : Vector2{};
    skinned_[i] = {out.x, out.y, out.z, t.x, t.y, i < colors.size() ? colors[i] : Color32{}};
  }
}

void SkinnedMeshRenderer::BakeMesh(Mesh& mesh) {
  if (!sharedMesh) {
    mesh.Clear();
    return;
  }
  Skin(WorldToLocalMatrix(transform()));
  skinnedFrame_ = -1;  // the buffer now holds another space's pose
  std::vector<Vector3> positions(skinned_.size());
  for (std::size_t i = 0; i < skinned_.size(); ++i) positions[i] = {skinned_[i].x, skinned_[i].y, skinned_[i].z};
  mesh.Clear();
  mesh.SetVertices(std::move(positions));
  mesh.SetUV(sharedMesh->uv());
  mesh.SetColors(sharedMesh->colors());
  for (int s = 0; s < sharedMesh->subMeshCount(); ++s) mesh.SetTriangles(sharedMesh->GetTriangles(s), s);
}

void SkinnedMeshRenderer::Render(RenderContext& context, int index) {
  if (!sharedMesh || index >= sharedMesh->subMeshCount()) return;
  GraphicsDevice& device = context.device();
  // The pose is skinned into this space and drawn with its matrix back to the world, so both steps
  // must use the same transform.
  const Transform& space = rootBone() ? *rootBone() : transform();
  const std::int64_t frame = Engine::Current().frameCount();
  if (!vertexBuffer_.On(device)) {
    vertexBuffer_.Set(device, device.CreateBuffer(BufferKind::Vertices));
    // The new buffer is empty, so the pose must be uploaded even if this frame was already
    // skinned.
    skinnedFrame_ = -1;
  }
  if (skinnedFrame_ != frame) {
    Skin(WorldToLocalMatrix(space));
    device.UpdateBuffer(vertexBuffer_.On(device), BytesOf(skinned_));
    skinnedFrame_ = frame;
  }
  // The indices come from the shared mesh and still fit, as skinning keeps the vertex order.
  const Mesh::DeviceMesh mesh = sharedMesh->Upload(device);
  context.Draw(vertexBuffer_.On(device), mesh.indices, sharedMesh->firstIndex(index),
               static_cast<std::uint32_t>(sharedMesh->GetTriangles(index).size()), *sharedMaterials()[index],
               LocalToWorldMatrix(space));
}

}  // namespace engine
