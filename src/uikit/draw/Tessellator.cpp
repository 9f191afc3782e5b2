#include "uikit/draw/Tessellator.h"

#include <algorithm>
#include <cmath>

namespace uikit {
namespace {

using engine::Vector2;

Vector2 Minus(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
Vector2 Plus(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
Vector2 Times(Vector2 a, float k) { return {a.x * k, a.y * k}; }
float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }

// The unit normal to the left of the way from `a` to `b`.
Vector2 LeftNormal(Vector2 a, Vector2 b) {
  const Vector2 d = Minus(b, a);
  const float length = std::sqrt(Dot(d, d));
  return {-d.y / length, d.x / length};
}

// Whether p lies in the counter-clockwise triangle abc, edges included.
bool Inside(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
  return Cross(Minus(b, a), Minus(p, a)) >= 0 && Cross(Minus(c, b), Minus(p, b)) >= 0 &&
         Cross(Minus(a, c), Minus(p, c)) >= 0;
}

// A mitre longer than this many half widths is cut to it: a very sharp turn
// would otherwise reach far past the line.
constexpr float kMitreLimit = 4;

}  // namespace

void Tessellator::Fan(Vector2 centre, std::span<const Vector2> ring, bool closed, std::vector<DrawQuad>& out) {
  const std::size_t n = ring.size();
  if (n < 2) return;
  const std::size_t triangles = closed ? n : n - 1;
  for (std::size_t k = 0; k < triangles; k += 2) {
    const Vector2 b = ring[(k + 1) % n];
    out.push_back({{centre, ring[k], b, k + 1 < triangles ? ring[(k + 2) % n] : b}});
  }
}

void Tessellator::Distinct(std::span<const Vector2> points) {
  points_.clear();
  for (const Vector2& p : points)
    if (points_.empty() || !(p == points_.back())) points_.push_back(p);
  if (points_.size() > 1 && points_.front() == points_.back()) points_.pop_back();
}

void Tessellator::Polygon(std::span<const Vector2> points, std::vector<DrawQuad>& out) {
  Distinct(points);
  const std::size_t n = points_.size();
  if (n < 3) return;
  float area = 0;
  bool turnsLeft = false, turnsRight = false;
  for (std::size_t i = 0; i < n; ++i) {
    const Vector2 a = points_[i], b = points_[(i + 1) % n], c = points_[(i + 2) % n];
    area += Cross(a, b);
    const float turn = Cross(Minus(b, a), Minus(c, b));
    turnsLeft |= turn > 0;
    turnsRight |= turn < 0;
  }
  if (!(turnsLeft && turnsRight)) {
    Fan(points_[0], std::span<const Vector2>(points_).subspan(1), false, out);
    return;
  }
  // Ear clipping on the polygon made counter-clockwise: cut off a convex
  // corner with no other point inside, until a triangle is left.
  remaining_.resize(n);
  for (std::size_t i = 0; i < n; ++i) remaining_[i] = static_cast<std::uint32_t>(area > 0 ? i : n - 1 - i);
  // The corner at `at` of what remains, and its neighbours (step -1, 1).
  auto corner = [&](std::size_t at, int step) {
    const std::size_t m = remaining_.size();
    return points_[remaining_[step < 0 ? (at + m - 1) % m : (at + static_cast<std::size_t>(step)) % m]];
  };
  auto isEar = [&](std::size_t at) {
    const Vector2 a = corner(at, -1), b = corner(at, 0), c = corner(at, 1);
    if (Cross(Minus(b, a), Minus(c, b)) <= 0) return false;
    const std::size_t m = remaining_.size();
    for (std::size_t k = 0; k < m; ++k)
      if ((k + m + 1 - at) % m > 2 && Inside(points_[remaining_[k]], a, b, c)) return false;
    return true;
  };
  std::size_t at = 0;
  while (remaining_.size() > 3) {
    std::size_t tried = 0;
    while (tried < remaining_.size() && !isEar(at)) at = (at + 1) % remaining_.size(), ++tried;
    if (tried == remaining_.size()) break;  // no ear: the edges cross; what is left goes as a fan
    const Vector2 c = corner(at, 1);
    out.push_back({{corner(at, -1), corner(at, 0), c, c}});
    remaining_.erase(remaining_.begin() + static_cast<std::ptrdiff_t>(at));
    at %= remaining_.size();
  }
  for (std::size_t k = 1; k + 1 < remaining_.size(); ++k) {
    const Vector2 c = points_[remaining_[k + 1]];
    out.push_back({{points_[remaining_[0]], points_[remaining_[k]], c, c}});
  }
}

void Tessellator::Stroke(std::span<const Vector2> points, bool closed, float width, std::vector<DrawQuad>& out) {
  Distinct(points);
  const std::size_t n = points_.size();
  if (n < 2 || !(width > 0)) return;
  closed = closed && n > 2;
  const float half = width / 2;
  offsets_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const bool hasBefore = closed || i > 0, hasAfter = closed || i + 1 < n;
    const Vector2 p = points_[i];
    const Vector2 before = hasBefore ? LeftNormal(points_[(i + n - 1) % n], p) : Vector2{};
    const Vector2 after = hasAfter ? LeftNormal(p, points_[(i + 1) % n]) : Vector2{};
    if (!hasBefore || !hasAfter) {
      offsets_[i] = Times(hasBefore ? before : after, half);
      continue;
    }
    // The mitre: along the mean of the two normals, as long as keeps both
    // edges `half` from the line.
    const Vector2 sum = Plus(before, after);
    const float length = std::sqrt(Dot(sum, sum));
    if (length < 1e-6f) {  // the line turns back on itself
      offsets_[i] = Times(after, half);
      continue;
    }
    const Vector2 mitre = Times(sum, 1 / length);
    offsets_[i] = Times(mitre, half / std::max(Dot(mitre, after), 1 / kMitreLimit));
  }
  const std::size_t segments = closed ? n : n - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const std::size_t j = (i + 1) % n;
    out.push_back({{Minus(points_[i], offsets_[i]), Minus(points_[j], offsets_[j]), Plus(points_[j], offsets_[j]),
                    Plus(points_[i], offsets_[i])}});
  }
}

}  // namespace uikit
