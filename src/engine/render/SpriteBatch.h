#pragma once
// Quads by the thousand: each Add appends one quad, Flush draws them in
// the order added, one draw call for every run of consecutive quads that
// share material and texture. Its buffers are kept from frame to frame, so
// a steady frame allocates nothing. A batch that several cameras draw
// (a drawing canvas) is drawn with Draw and emptied with Clear.
#include <cstdint>
#include <vector>

#include "engine/core/RenderMath.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace engine {

class SpriteBatch {
 public:
  // Corners counter-clockwise from the lower left, in world space; `uv`
  // is (xMin, yMin, xMax, yMax) of the texture. The material and texture
  // must live until Flush.
  void Add(const Material& material, Texture& texture, const Vector3 (&corners)[4], Vector4 uv, Color32 color);
  // A colour per corner, in the corners' order; a null texture draws the
  // material's own "_MainTex".
  void Add(const Material& material, Texture* texture, const Vector3 (&corners)[4], Vector4 uv,
           const Color32 (&colors)[4]);
  // Four vertices of a new quad for the caller to fill, in the corners'
  // order above; valid until the next Add.
  Vertex* AddQuad(const Material& material, Texture* texture) {
    Extend(material, texture);
    const std::size_t at = vertices_.size();
    vertices_.resize(at + 4);
    return vertices_.data() + at;
  }
  // Draws and empties the batch; returns the number of draw calls.
  int Flush(GraphicsDevice& device, const Matrix4x4& viewProjection);
  // Draws the quads and keeps them; returns the number of draw calls.
  int Draw(GraphicsDevice& device, const Matrix4x4& mvp);
  // Empties the batch, keeping its storage.
  void Clear();

  int quadCount() const { return static_cast<int>(vertices_.size() / 4); }

 private:
  // The quad about to be added joins the last run, or starts one.
  void Extend(const Material& material, Texture* texture);

  struct Run {
    const Material* material;
    Texture* texture;
    std::uint32_t firstQuad, quadCount;
  };

  std::vector<Vertex> vertices_;
  std::vector<Run> runs_;
  std::vector<std::uint32_t> indices_;  // 0 1 2 0 2 3 for every quad, grown as needed
  DeviceResource vertexBuffer_{ResourceKind::Buffer};
  DeviceResource indexBuffer_{ResourceKind::Buffer};
  std::size_t uploadedIndices_ = 0;
};

}  // namespace engine
