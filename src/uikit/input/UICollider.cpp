/*
 * Enabled colliders enter a list kept per client context, which the UI camera walks to find what
 * lies under a pointer. Contains builds on worldCorners, so boxes taken from a widget and boxes
 * given by size share one test.
 */
#include "uikit/input/UICollider.h"

#include <algorithm>

#include "engine/core/ClientContext.h"
#include "engine/core/GameObject.h"
#include "uikit/UIWidget.h"

namespace uikit {
namespace {

struct ClientColliders {
  std::vector<UICollider*> value;
};

std::vector<UICollider*>& Colliders() { return engine::ClientContext::Current().Get<ClientColliders>().value; }

}  // namespace

const std::vector<UICollider*>& UICollider::enabledColliders() { return Colliders(); }
void UICollider::OnEnable() { Colliders().push_back(this); }
// The list holds plain pointers, so a collider has to leave it when it is disabled.
void UICollider::OnDisable() { std::erase(Colliders(), this); }

std::array<engine::Vector3, 4> UICollider::worldCorners() const {
  if (auto* widget = GetComponent<UIWidget>()) return widget->worldCorners();
  const float x0 = center.x - size.x / 2, x1 = center.x + size.x / 2;
  const float y0 = center.y - size.y / 2, y1 = center.y + size.y / 2;
  const engine::Transform& t = transform();
  return {t.TransformPoint({x0, y0, center.z}), t.TransformPoint({x0, y1, center.z}),
          t.TransformPoint({x1, y1, center.z}), t.TransformPoint({x1, y0, center.z})};
}

// Only x and y are compared; the point's z plays no part.
bool UICollider::Contains(engine::Vector3 world) const {
  const auto c = worldCorners();
  // The point in the box's own axes, 0 to 1 along its bottom and left edges.
  const float ax = c[3].x - c[0].x, ay = c[3].y - c[0].y;  // along the bottom
  const float bx = c[1].x - c[0].x, by = c[1].y - c[0].y;  // up the left
  const float dx = world.x - c[0].x, dy = world.y - c[0].y;
  const float aa = ax * ax + ay * ay, bb = bx * bx + by * by;
  // A box with an edge of no length has no area, and the division below would be by zero.
  if (aa <= 0 || bb <= 0) return false;
  // Projects the point onto each edge: with a bottom edge of (10, 0) and a point 4 along it, u is
  // 40 / 100 = 0.4. Points exactly on an edge count as inside.
  const float u = (dx * ax + dy * ay) / aa, v = (dx * bx + dy * by) / bb;
  return u >= 0 && u <= 1 && v >= 0 && v <= 1;
}

}  // namespace uikit
