#pragma once
// The path an object leaves behind: each frame (after the animation pass,
// in LateUpdate) the object's position becomes a new point once it is at
// least minVertexDistance from the last one, and points older than `time`
// seconds of game time go. Drawn from the object's position back to the
// oldest point, start values at the object.
#include <cstdint>
#include <vector>

#include "engine/render/LineRenderer.h"

namespace engine {

class TrailRenderer : public Renderer {
 public:
  float time = 5;
  float minVertexDistance = 0.1f;
  float startWidth = 1, endWidth = 1;
  Color startColor = Color::White(), endColor = Color::White();
  // While false no points are added; the ones there still age and go.
  bool emitting = true;

  // Forgets every point, so that a recycled object draws no streak from where it was.
  void Clear() { points_.clear(); }
  int positionCount() const { return static_cast<int>(points_.size()); }
  // Point `index`, the oldest first; (0, 0, 0) out of range.
  Vector3 GetPosition(int index) const;

  void Render(RenderContext& context, int index) override;

 protected:
  void LateUpdate() override;

 private:
  struct Point {
    Vector3 position;
    double time;
  };
  std::vector<Point> points_;  // the oldest first
  std::vector<Vector3> strip_;  // what is drawn, the object's position first
};

}  // namespace engine
