/*
 * Samples circles into points with steps sized to the radius; a rounded rectangle is four such
 * arcs in a row.
 */
#include "uikit/draw/ShapePaths.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace uikit {

// A radius of 100 gives 40 segments for a full circle and 10 for a quarter. The sign of the sweep
// does not matter, and a tiny arc still gets one.
int ArcSegments(float pixels, float sweep) {
  const float full = std::clamp(std::ceil(4 * std::sqrt(std::max(pixels, 0.0f))), 8.0f, 256.0f);
  const float share = std::min(std::abs(sweep) / (2 * std::numbers::pi_v<float>), 1.0f);
  return std::max(1, static_cast<int>(std::ceil(full * share)));
}

void AppendArc(std::vector<engine::Vector2>& out, engine::Vector2 centre, float radius, float from, float to,
               int segments) {
  segments = std::max(segments, 1);
  for (int i = 0; i <= segments; ++i) {
    const float angle = from + (to - from) * static_cast<float>(i) / static_cast<float>(segments);
    out.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
  }
}

void AppendRoundedRectangle(std::vector<engine::Vector2>& out, float x, float y, float width, float height,
                            float radius, int segments) {
  constexpr float pi = std::numbers::pi_v<float>;
  radius = std::clamp(radius, 0.0f, std::max(0.0f, std::min(width, height) / 2));
  const float x0 = x + radius, x1 = x + width - radius, y0 = y + radius, y1 = y + height - radius;
  // The straight sides are the gaps between one arc's last point and the next one's first, so the
  // arcs must stay in this order.
  AppendArc(out, {x0, y0}, radius, pi, 1.5f * pi, segments);
  AppendArc(out, {x1, y0}, radius, 1.5f * pi, 2 * pi, segments);
  AppendArc(out, {x1, y1}, radius, 0, 0.5f * pi, segments);
  AppendArc(out, {x0, y1}, radius, 0.5f * pi, pi, segments);
}

}  // namespace uikit
