#pragma once
// Turns outlines into the quads a sprite batch draws: filled fans (circles,
// pies, rounded rectangles: two triangles a quad), filled polygons of any
// simple shape (by ear clipping; a convex one as a fan), and strokes of a
// width along open or closed point lists, mitred at the joins. Its scratch
// lists are kept from call to call, so steady drawing allocates nothing.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/RenderMath.h"

namespace uikit {

// Four corners in the order SpriteBatch takes them, drawn as the triangles
// (0, 1, 2) and (0, 2, 3); a single triangle repeats its last corner.
struct DrawQuad {
  engine::Vector2 p[4];
};

class Tessellator {
 public:
  // The triangles (centre, ring[i], ring[i + 1]), and (centre, last, first)
  // when `closed`: right for any ring that every ray from the centre
  // crosses once (circles, pies, convex shapes).
  static void Fan(engine::Vector2 centre, std::span<const engine::Vector2> ring, bool closed,
                  std::vector<DrawQuad>& out);
  // The inside of a simple polygon (its edges do not cross), either winding.
  void Polygon(std::span<const engine::Vector2> points, std::vector<DrawQuad>& out);
  // A band `width` wide centred on the line through the points; a closed
  // one joins its last point to its first.
  void Stroke(std::span<const engine::Vector2> points, bool closed, float width, std::vector<DrawQuad>& out);

 private:
  // The points without repeats (nor the first repeated at the end).
  void Distinct(std::span<const engine::Vector2> points);

  std::vector<engine::Vector2> points_;
  std::vector<engine::Vector2> offsets_;
  std::vector<std::uint32_t> remaining_;
};

}  // namespace uikit
