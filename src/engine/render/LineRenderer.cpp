/*
 * Turns a line of points into camera-facing quads and adds them to the frame's sprite batch.
 * Render brings the points into world space if needed; AddStrip then walks them once for the total
 * length and once to build the quads, each sharing an edge with the one before so that no gaps
 * open at the bends.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/TransformMatrix.h"
#include "engine/render/RenderPipeline.h"

namespace engine {
namespace {

Color Lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

void AddStrip(RenderContext& context, const Material& material, std::span<const Vector3> points, float startWidth,
              float endWidth, Color startColor, Color endColor) {
  // Also keeps the division by points.size() - 1 below from dividing by zero.
  if (points.size() < 2) return;
  float total = 0;
  for (std::size_t i = 1; i < points.size(); ++i) total += (points[i] - points[i - 1]).magnitude();

  const Transform& eye = context.camera().transform();
  const Vector3 eyePosition = eye.position();
  // An orthographic camera sees along parallel lines, so one direction towards the viewer serves
  // all points.
  const Vector3 back = eye.rotation() * Vector3{0, 0, -1};
  const bool orthographic = context.camera().orthographic;
  Texture* texture = material.mainTexture().get();

  // The edge through point i: half the width to either side, across the
  // strip's direction there and the direction to the eye.
  struct Edge {
    Vector3 low, high;
    Color32 color;
    float u;
  };
  auto edge = [&](std::size_t i, float along) {
    const Vector3 p = points[i];
    // Runs from the previous point to the next, or along the one segment at either end. Of three
    // points, the middle one uses points[2] - points[0], the first points[1] - points[0].
    const Vector3 tangent = points[i + 1 < points.size() ? i + 1 : i] - points[i > 0 ? i - 1 : i];
    const Vector3 toEye = orthographic ? back : eyePosition - p;
    // With segments of length 1 and 3, the middle point gets t = 1 / 4; widths from 1 to 3 make it
    // 1.5 wide there, 0.75 to either side. If all points coincide, the index stands in for the
    // distance.
    const float t = total > 0 ? along / total : static_cast<float>(i) / static_cast<float>(points.size() - 1);
    const float width = startWidth + (endWidth - startWidth) * t;
    const Vector3 side = Vector3::Cross(tangent, toEye).normalized() * (width / 2);
    return Edge{p - side, p + side, Color32::From(Lerp(startColor, endColor, t)), t};
  };

  float along = 0;
  Edge previous = edge(0, 0);
  for (std::size_t i = 1; i < points.size(); ++i) {
    along += (points[i] - points[i - 1]).magnitude();
    const Edge next = edge(i, along);
    // Around the quad, low edge at v 0 and high edge at v 1; the colours follow the same order.
    const Vector3 corners[4] = {previous.low, next.low, next.high, previous.high};
    const Color32 colors[4] = {previous.color, next.color, next.color, previous.color};
    context.batch().Add(material, texture, corners, {previous.u, 0, next.u, 1}, colors);
    previous = next;
  }
}

void LineRenderer::SetPosition(int index, Vector3 position) {
  if (index >= 0 && index < positionCount()) positions_[index] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
  return index >= 0 && index < positionCount() ? positions_[index] : Vector3{};
}

void LineRenderer::Render(RenderContext& context, int index) {
  // Only index 0 draws, with the first material, so further indices don't repeat the strip.
  if (index != 0) return;
  std::span<const Vector3> points = positions_;
  if (!useWorldSpace) {
    const Matrix4x4 toWorld = LocalToWorldMatrix(transform());
    world_.resize(positions_.size());
    // Only the points are transformed: the widths are passed on as they are, so the object's scale
    // doesn't widen the line.
    for (std::size_t i = 0; i < positions_.size(); ++i) world_[i] = TransformPoint(toWorld, positions_[i]);
    points = world_;
  }
  AddStrip(context, *sharedMaterials()[0], points, startWidth, endWidth, startColor, endColor);
}

}  // namespace engine
