#pragma once
// Lines through points: LineRenderer draws the points it is given,
// TrailRenderer (TrailRenderer.h) the path its object left behind. Both draw
// a strip of quads that face the camera, through the frame's sprite batch.
#include <span>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class RenderContext;

// A strip through `points` (world space, at least two) facing the camera of
// `context`. Width and colour go from the start values at the first point to
// the end values at the last, by distance along the strip; so does the
// texture's u, from 0 to 1 (v runs across, 0 to 1).
void AddStrip(RenderContext& context, const Material& material, std::span<const Vector3> points, float startWidth,
              float endWidth, Color startColor, Color endColor);

class LineRenderer : public Renderer {
 public:
  // Points in world space, or in the object's space when false.
  bool useWorldSpace = true;
  float startWidth = 1, endWidth = 1;
  Color startColor = Color::White(), endColor = Color::White();

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // New points are at the origin.
  void SetPositionCount(int count) { positions_.resize(count < 0 ? 0 : static_cast<std::size_t>(count)); }
  // Out of range: ignored, and (0, 0, 0) read.
  void SetPosition(int index, Vector3 position);
  Vector3 GetPosition(int index) const;
  const std::vector<Vector3>& positions() const { return positions_; }
  void SetPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }

  void Render(RenderContext& context, int index) override;

 private:
  std::vector<Vector3> positions_;
  std::vector<Vector3> world_;  // the points in world space, kept for the next frame
};

}  // namespace engine
