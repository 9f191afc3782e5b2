/*
 * Keeps a mesh's geometry in separate arrays on the CPU and packs it into one vertex and one index
 * buffer when a draw asks for them. The geometry setters and Clear only mark the mesh as changed,
 * so several edits before a draw cost one upload.
 */
#include "engine/render/Mesh.h"

namespace engine {

void Mesh::SetVertices(std::vector<Vector3> positions) {
  positions_ = std::move(positions);
  Changed();
}

void Mesh::SetUV(std::vector<Vector2> uv) {
  uv_ = std::move(uv);
  Changed();
}

void Mesh::SetColors(std::vector<Color32> colors) {
  colors_ = std::move(colors);
  Changed();
}

void Mesh::SetTriangles(std::vector<std::uint32_t> indices, int subMesh) {
  // Growing the list leaves skipped sub-meshes empty: setting sub-mesh 2 on an empty mesh gives
  // three, the first two without indices.
  if (subMeshCount() <= subMesh) subMeshes_.resize(subMesh + 1);
  subMeshes_[subMesh] = std::move(indices);
  Changed();
}

void Mesh::Clear() {
  positions_.clear();
  uv_.clear();
  colors_.clear();
  boneWeights_.clear();
  bindposes_.clear();
  subMeshes_.clear();
  Changed();
}

// Must add up in the order Upload joins the lists. With sub-meshes of 6, 3 and 12 indices,
// sub-mesh 2 starts at 9.
std::uint32_t Mesh::firstIndex(int subMesh) const {
  std::uint32_t first = 0;
  for (int i = 0; i < subMesh; ++i) first += static_cast<std::uint32_t>(subMeshes_[i].size());
  return first;
}

Mesh::DeviceMesh Mesh::Upload(GraphicsDevice& device) {
  DeviceMesh m{vertexBuffer_.On(device), indexBuffer_.On(device)};
  if (m.vertices && !dirty_) return m;
  // No buffers on this device yet, so make both and read their ids again before filling them.
  if (!m.vertices) {
    vertexBuffer_.Set(device, device.CreateBuffer(BufferKind::Vertices));
    indexBuffer_.Set(device, device.CreateBuffer(BufferKind::Indices));
    m = {vertexBuffer_.On(device), indexBuffer_.On(device)};
  }
  interleaved_.resize(positions_.size());
  for (std::size_t i = 0; i < positions_.size(); ++i) {
    Vector2 uv = i < uv_.size() ? uv_[i] : Vector2{};
    interleaved_[i] = {positions_[i].x, positions_[i].y, positions_[i].z, uv.x, uv.y,
                       i < colors_.size() ? colors_[i] : Color32{}};
  }
  indices_.clear();
  for (const auto& sub : subMeshes_) indices_.insert(indices_.end(), sub.begin(), sub.end());
  device.UpdateBuffer(m.vertices, BytesOf(interleaved_));
  device.UpdateBuffer(m.indices, BytesOf(indices_));
  dirty_ = false;
  return m;
}

}  // namespace engine
