/*
 * Records where the object has been and draws that path as a strip. LateUpdate removes old points
 * from the front and adds new ones at the back, so Render can walk the list backwards from newest
 * to oldest.
 */
#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/RenderPipeline.h"

namespace engine {

Vector3 TrailRenderer::GetPosition(int index) const {
  return index >= 0 && index < positionCount() ? points_[index].position : Vector3{};
}

void TrailRenderer::LateUpdate() {
  const double now = Time::time();
  // Times only rise along the list, so the first point young enough ends the aged run. With `time`
  // 5 at second 12, a point from 6.5 goes and one from 7 stays.
  const auto aged = std::find_if(points_.begin(), points_.end(), [&](const Point& p) { return now - p.time <= time; });
  points_.erase(points_.begin(), aged);
  const Vector3 here = transform().position();
  if (emitting && (points_.empty() || (here - points_.back().position).magnitude() >= minVertexDistance))
    points_.push_back({here, now});
}

void TrailRenderer::Render(RenderContext& context, int index) {
  if (index != 0 || points_.empty()) return;
  strip_.clear();
  const Vector3 here = transform().position();
  // Joins the strip to the object between recorded points; an equal position would only add a
  // segment of no length.
  if (here != points_.back().position) strip_.push_back(here);
  for (auto p = points_.rbegin(); p != points_.rend(); ++p) strip_.push_back(p->position);
  AddStrip(context, *sharedMaterials()[0], strip_, startWidth, endWidth, startColor, endColor);
}

}  // namespace engine
