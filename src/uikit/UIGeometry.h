#pragma once
// What a widget draws: quads in the widget's local space (four corners each,
// clockwise from the bottom left), with texture coordinates and colours. A
// widget fills it when it has changed; its panel turns the geometry of its
// widgets into draw calls.
#include <array>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/RenderMath.h"

namespace uikit {

struct UIGeometry {
  std::vector<engine::Vector3> verts;
  std::vector<engine::Vector2> uvs;
  std::vector<engine::Color32> cols;

  bool empty() const { return verts.empty(); }
  // Keeps the storage: a widget refilled every frame allocates nothing.
  void Clear() {
    verts.clear();
    uvs.clear();
    cols.clear();
  }
  void AddQuad(const engine::Vector3 (&corners)[4], const engine::Vector2 (&uv)[4], engine::Color32 colour) {
    AddQuad(corners, uv, std::array<engine::Color32, 4>{colour, colour, colour, colour});
  }
  // A colour per corner.
  void AddQuad(const engine::Vector3 (&corners)[4], const engine::Vector2 (&uv)[4],
               const std::array<engine::Color32, 4>& colours) {
    for (int i = 0; i < 4; ++i) {
      verts.push_back(corners[i]);
      uvs.push_back(uv[i]);
      cols.push_back(colours[i]);
    }
  }
};

}  // namespace uikit
