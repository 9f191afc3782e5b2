/*
 * Collects quads as vertices and draws them through one repeating index pattern. Both Add
 * overloads end in AddQuad, which records the quad in a run through Extend and then grows
 * vertices_. Draw uploads what is needed and issues the runs; Flush is Draw followed by Clear.
 */
#include "engine/render/SpriteBatch.h"

#include "engine/render/Graphics.h"

namespace engine {

void SpriteBatch::Add(const Material& material, Texture& texture, const Vector3 (&corners)[4], Vector4 uv,
                      Color32 color) {
  const Color32 colors[4] = {color, color, color, color};
  Add(material, &texture, corners, uv, colors);
}

void SpriteBatch::Add(const Material& material, Texture* texture, const Vector3 (&corners)[4], Vector4 uv,
                      const Color32 (&colors)[4]) {
  // Corners run lower left, lower right, upper right, upper left, so uv (0, 0, 1, 1) gives (0, 0),
  // (1, 0), (1, 1), (0, 1).
  const float u[4] = {uv.x, uv.z, uv.z, uv.x};
  const float v[4] = {uv.y, uv.y, uv.w, uv.w};
  Vertex* quad = AddQuad(material, texture);
  for (int i = 0; i < 4; ++i) quad[i] = {corners[i].x, corners[i].y, corners[i].z, u[i], v[i], colors[i]};
}

// Must run before vertices_ grows, as its size gives the new quad's number: 8 vertices make it
// quad 2.
void SpriteBatch::Extend(const Material& material, Texture* texture) {
  // Comparing with just the last run keeps the drawing order: materials A, B, A give three runs.
  if (!runs_.empty() && runs_.back().material == &material && runs_.back().texture == texture)
    ++runs_.back().quadCount;
  else
    runs_.push_back({&material, texture, static_cast<std::uint32_t>(vertices_.size() / 4), 1});
}

int SpriteBatch::Flush(GraphicsDevice& device, const Matrix4x4& viewProjection) {
  const int calls = Draw(device, viewProjection);
  Clear();
  return calls;
}

void SpriteBatch::Clear() {
  vertices_.clear();
  runs_.clear();
}

int SpriteBatch::Draw(GraphicsDevice& device, const Matrix4x4& mvp) {
  if (runs_.empty()) return 0;
  if (!vertexBuffer_.On(device)) {
    vertexBuffer_.Set(device, device.CreateBuffer(BufferKind::Vertices));
    indexBuffer_.Set(device, device.CreateBuffer(BufferKind::Indices));
    uploadedIndices_ = 0;
  }
  const std::size_t neededIndices = vertices_.size() / 4 * 6;
  if (indices_.size() < neededIndices) {
    // Continues after the quads already covered. Quad 2 has base 8 and adds 8 9 10 8 10 11.
    for (auto quad = static_cast<std::uint32_t>(indices_.size() / 6); quad < vertices_.size() / 4; ++quad) {
      const std::uint32_t base = quad * 4;
      for (std::uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + corner);
    }
  }
  // The pattern does not depend on the quads' content, so the buffer is refilled just when it
  // covers too few quads.
  if (uploadedIndices_ < neededIndices) {
    device.UpdateBuffer(indexBuffer_.On(device), BytesOf(indices_));
    uploadedIndices_ = indices_.size();
  }
  device.UpdateBuffer(vertexBuffer_.On(device), BytesOf(vertices_));

  int calls = 0;
  for (const Run& run : runs_)
    calls += Graphics::DrawBuffers(device, *run.material, vertexBuffer_.On(device), indexBuffer_.On(device),
                                   run.firstQuad * 6, run.quadCount * 6, mvp, run.texture);
  return calls;
}

}  // namespace engine
