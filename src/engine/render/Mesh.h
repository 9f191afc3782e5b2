#pragma once
// Triangle geometry: positions, texture coordinates, colours and one index
// list per sub-mesh (a renderer's material i draws sub-mesh i). Bone weights
// are kept for skinning. Uploaded to the device when first drawn and again
// after a change.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/RenderMath.h"
#include "engine/reflect/Object.h"
#include "engine/render/GraphicsDevice.h"

namespace engine {

// Up to four bones that move a vertex, and how much each does.
struct BoneWeight {
  int boneIndex[4] = {};
  float weight[4] = {};
};

class Mesh : public Object {
 public:
  const std::vector<Vector3>& vertices() const { return positions_; }
  void SetVertices(std::vector<Vector3> positions);
  // Missing coordinates are (0, 0), missing colours white.
  const std::vector<Vector2>& uv() const { return uv_; }
  void SetUV(std::vector<Vector2> uv);
  const std::vector<Color32>& colors() const { return colors_; }
  void SetColors(std::vector<Color32> colors);
  const std::vector<BoneWeight>& boneWeights() const { return boneWeights_; }
  void SetBoneWeights(std::vector<BoneWeight> weights) { boneWeights_ = std::move(weights); }
  // Bone i's bind pose: from the mesh's space to the bone's, as the bone
  // stood when the mesh was bound to it.
  const std::vector<Matrix4x4>& bindposes() const { return bindposes_; }
  void SetBindposes(std::vector<Matrix4x4> bindposes) { bindposes_ = std::move(bindposes); }

  int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  const std::vector<std::uint32_t>& GetTriangles(int subMesh) const { return subMeshes_.at(subMesh); }
  // Three indices a triangle; sets the sub-mesh count to at least subMesh + 1.
  void SetTriangles(std::vector<std::uint32_t> indices, int subMesh = 0);

  void Clear();

  // The mesh's buffers on `device`, uploaded first when the mesh changed;
  // sub-mesh i's indices start at firstIndex(i).
  struct DeviceMesh {
    BufferId vertices = 0, indices = 0;
  };
  DeviceMesh Upload(GraphicsDevice& device);
  std::uint32_t firstIndex(int subMesh) const;

 private:
  void Changed() { dirty_ = true; }

  std::vector<Vector3> positions_;
  std::vector<Vector2> uv_;
  std::vector<Color32> colors_;
  std::vector<BoneWeight> boneWeights_;
  std::vector<Matrix4x4> bindposes_;
  std::vector<std::vector<std::uint32_t>> subMeshes_;
  DeviceResource vertexBuffer_{ResourceKind::Buffer};
  DeviceResource indexBuffer_{ResourceKind::Buffer};
  std::vector<Vertex> interleaved_;
  std::vector<std::uint32_t> indices_;
  bool dirty_ = true;
};

}  // namespace engine
