/*
 * Provides small float structs that are passed around by value, with their arithmetic written
 * inline. Vector2, Vector4, Color and Rect are also marked through IsValueType; Color32 and
 * Matrix4x4 are not. Matrices act on column vectors, so in a product the right-hand factor applies
 * first, and their code goes through at(), which alone knows the storage order. Divisions are
 * mostly unguarded: a zero divisor gives infinities or NaN, while normalized() returns zero for
 * very short vectors.
 */
#pragma once
// The value types of drawing: colours, 2- and 4-component vectors,
// rectangles and 4x4 matrices (column-major, as OpenGL takes them).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "engine/core/Math.h"

namespace engine {

struct Vector2 {
  float x = 0, y = 0;

  friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
  friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
  friend Vector2 operator*(float s, Vector2 a) { return a * s; }
  friend Vector2 operator/(Vector2 a, float s) { return {a.x / s, a.y / s}; }
  // Exact comparison of the components; Near is the one that tolerates rounding.
  friend bool operator==(Vector2 a, Vector2 b) = default;
  // The limit is on the squared distance, so 1e-10 means points closer than 1e-5.
  static bool Near(Vector2 a, Vector2 b) { return SqrMagnitude(a - b) < 1e-10f; }

  static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float SqrMagnitude(Vector2 a) { return Dot(a, a); }
  static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  static Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
  // t is held to 0 to 1, so the result stays between a and b; LerpUnclamped goes past them, with t
  // = 2 giving b + (b - a).
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  static Vector2 Min(Vector2 a, Vector2 b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
  static Vector2 Max(Vector2 a, Vector2 b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }
  static float Angle(Vector2 from, Vector2 to) { return Vector3::Angle({from.x, from.y, 0}, {to.x, to.y, 0}); }
  // Counter-clockwise positive.
  static float SignedAngle(Vector2 from, Vector2 to) {
    // The sign comes from the 2D cross product: from (1, 0) to (0, 1) it is 1 * 1 - 0 * 0 = 1, so
    // that turn is positive.
    return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
  }
  static Vector2 ClampMagnitude(Vector2 v, float maxLength) { return ClampMagnitudeOf(v, maxLength); }
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDelta) {
    return MoveTowardsOf(current, target, maxDelta);
  }
  // The direction turned a quarter counter-clockwise.
  static Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
  // The normal must have length 1, or the result is scaled wrongly. Direction (1, -1) on normal
  // (0, 1) has dot -1, so 2 * normal is added and the result is (1, 1).
  static Vector2 Reflect(Vector2 direction, Vector2 normal) {
    return direction - normal * (2 * Dot(normal, direction));
  }

  float magnitude() const { return std::sqrt(Dot(*this, *this)); }
  float sqrMagnitude() const { return Dot(*this, *this); }
  Vector2 normalized() const {
    const float m = magnitude();
    // Below this length the division would blow up rounding noise, so the zero vector is returned;
    // callers that need a direction have to allow for it.
    return m > 1e-6f ? *this * (1 / m) : Vector2{};
  }
};
template <>
struct IsValueType<Vector2> : std::true_type {};

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;

  friend Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
  friend Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
  friend Vector4 operator-(Vector4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
  friend Vector4 operator*(Vector4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
  friend Vector4 operator*(float s, Vector4 a) { return a * s; }
  friend Vector4 operator/(Vector4 a, float s) { return {a.x / s, a.y / s, a.z / s, a.w / s}; }
  friend bool operator==(Vector4 a, Vector4 b) = default;
  static bool Near(Vector4 a, Vector4 b) { return SqrMagnitude(a - b) < 1e-10f; }

  static float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static float SqrMagnitude(Vector4 a) { return Dot(a, a); }
  static Vector4 Scale(Vector4 a, Vector4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
  static Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) { return a + (b - a) * t; }
  static Vector4 Lerp(Vector4 a, Vector4 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static float Distance(Vector4 a, Vector4 b) { return (a - b).magnitude(); }
  static Vector4 MoveTowards(Vector4 current, Vector4 target, float maxDelta) {
    const Vector4 d = target - current;
    const float m = d.magnitude();
    // With distance 10 and maxDelta 4 this moves 0.4 of the way; within maxDelta it returns target
    // itself, so there is no overshoot. The m == 0 test matters when maxDelta is negative: equal
    // points would otherwise divide by zero.
    return m <= maxDelta || m == 0 ? target : current + d * (maxDelta / m);
  }

  float magnitude() const { return std::sqrt(Dot(*this, *this)); }
  float sqrMagnitude() const { return Dot(*this, *this); }
  Vector4 normalized() const {
    const float m = magnitude();
    return m > 1e-6f ? *this * (1 / m) : Vector4{};
  }
};
template <>
struct IsValueType<Vector4> : std::true_type {};

// Components from 0 to 1; arithmetic may leave that range, as light adds up.
struct Color {
  // Alpha starts at 1, so a default Color is opaque black, not transparent.
  float r = 0, g = 0, b = 0, a = 1;

  friend Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
  friend Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
  friend Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
  // Alpha is scaled along with the rest: White() * 0.5f is half transparent as well as grey.
  friend Color operator*(Color x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
  friend Color operator*(float s, Color x) { return x * s; }
  friend Color operator/(Color x, float s) { return {x.r / s, x.g / s, x.b / s, x.a / s}; }
  friend bool operator==(Color x, Color y) = default;

  static Color White() { return {1, 1, 1, 1}; }
  static Color LerpUnclamped(Color x, Color y, float t) { return x + (y - x) * t; }
  static Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
  // Hue, saturation and value from 0 to 1 to an opaque colour.
  static Color HSVToRGB(float h, float s, float v);
  // The hue, saturation and value of a colour.
  static std::tuple<float, float, float> RGBToHSV(Color c);

  // The perceived brightness.
  float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  // Alpha is left out. The result can exceed 1 for colours that were added up.
  float maxColorComponent() const { return std::max({r, g, b}); }
};
template <>
struct IsValueType<Color> : std::true_type {};

// A rectangle from its corner (x, y) and its size.
struct Rect {
  // Width and height may be negative, which puts (x, y) at the upper edge on that axis. The edge
  // getters sort this out, so code that needs real bounds should use them and not x and x + width.
  float x = 0, y = 0, width = 0, height = 0;

  static Rect MinMaxRect(float xMin, float yMin, float xMax, float yMax) {
    return {xMin, yMin, xMax - xMin, yMax - yMin};
  }
  // With x = 5 and width = -2 the edges are 3 and 5, whichever end x is.
  float xMin() const { return std::min(x, x + width); }
  float yMin() const { return std::min(y, y + height); }
  float xMax() const { return std::max(x, x + width); }
  float yMax() const { return std::max(y, y + height); }
  // Moving one edge keeps the other in place.
  void SetXMin(float v) {
    // Width is adjusted first, while x still holds the old edge. From x = 2, width = 4, SetXMin(3)
    // gives width 3 and then x = 3, so x + width stays 6.
    width += x - v;
    x = v;
  }
  void SetYMin(float v) {
    height += y - v;
    y = v;
  }
  // Measured from x, which does not move; a v below x leaves a negative width.
  void SetXMax(float v) { width = v - x; }
  void SetYMax(float v) { height = v - y; }
  Vector2 position() const { return {x, y}; }
  void SetPosition(Vector2 p) {
    x = p.x;
    y = p.y;
  }
  Vector2 size() const { return {width, height}; }
  // The corner (x, y) stays, so the centre shifts; SetCenter does the reverse and keeps the size.
  void SetSize(Vector2 s) {
    width = s.x;
    height = s.y;
  }
  Vector2 center() const { return {x + width / 2, y + height / 2}; }
  void SetCenter(Vector2 c) {
    x = c.x - width / 2;
    y = c.y - height / 2;
  }
  Vector2 min() const { return {xMin(), yMin()}; }
  Vector2 max() const { return {xMax(), yMax()}; }
  // The lower edges are inside, the upper ones are not.
  bool Contains(Vector2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }
  // The comparisons are strict, so rectangles that merely share an edge do not overlap.
  bool Overlaps(const Rect& o) const {
    return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
  }
  friend bool operator==(const Rect& a, const Rect& b) = default;
};
template <>
struct IsValueType<Rect> : std::true_type {};

// A colour as vertices carry it, 8 bits a component.
struct Color32 {
  // Starts as opaque white, unlike Color, which starts black.
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  friend bool operator==(Color32 a, Color32 b) = default;
  static Color32 From(Color c) {
    // Clamps before scaling, since a component above 1 would not fit in a byte, then rounds to
    // nearest: 0.5 gives 127.5 and so 128.
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround((v < 0 ? 0 : v > 1 ? 1 : v) * 255)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
  }
};

struct Matrix4x4 {
  // Starts as the identity. The builders below rely on this and write only the entries that
  // differ.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  // Columns lie one after another: at(0, 3), the x translation, is m[12].
  float& at(int row, int column) { return m[column * 4 + row]; }
  float at(int row, int column) const { return m[column * 4 + row]; }

  static Matrix4x4 Identity() { return {}; }

  // (a * b) applied to a point does b first, then a. The sum goes into a separate r, so m = m * n
  // reads its operands unchanged.
  friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        float sum = 0;
        for (int k = 0; k < 4; ++k) sum += a.at(row, k) * b.at(k, c);
        r.at(row, c) = sum;
      }
    return r;
  }

  Vector3 MultiplyPoint(Vector3 p) const {
    // The divide by w is what gives a projection its perspective. For matrices from TRS or
    // InverseRigid w is 1; with a projection a point in the eye plane has w = 0 and the result is
    // not finite.
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    return {(at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3)) / w,
            (at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3)) / w,
            (at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)) / w};
  }

  // Translation, then rotation, then scale applied to a point: T * R * S.
  static Matrix4x4 TRS(Vector3 t, Quaternion q, Vector3 s) {
    Matrix4x4 r;
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // The usual quaternion to matrix formula, which holds only for a unit quaternion; any other
    // length adds scale or skew.
    const float rot[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                             {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                             {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    const float scale[3] = {s.x, s.y, s.z};
    // Scale multiplies whole columns, so it acts along the object's own axes before the rotation.
    // The bottom row keeps 0, 0, 0, 1 from the identity.
    for (int row = 0; row < 3; ++row)
      for (int c = 0; c < 3; ++c) r.at(row, c) = rot[row][c] * scale[c];
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
  }

  // The inverse of a rotation and translation (no scale), as a view matrix needs.
  static Matrix4x4 InverseRigid(Vector3 t, Quaternion q) {
    Matrix4x4 r = TRS({}, Quaternion::Inverse(q), Vector3::One());
    // Undoing p' = R * p + t gives p = R⁻¹ * p' + R⁻¹ * (-t), so the translation has to be turned
    // by the inverse rotation too and not just negated.
    Vector3 back = Quaternion::Inverse(q) * (t * -1.0f);
    r.at(0, 3) = back.x;
    r.at(1, 3) = back.y;
    r.at(2, 3) = back.z;
    return r;
  }

  // OpenGL's clip space from an eye space looking down -z.
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    // Maps each range to -1 to 1. With left 0 and right 800 the x scale is 0.0025 and the offset
    // -1, so 0 goes to -1 and 800 to 1. A point at z = -zNear lands on -1 and one at -zFar on 1.
    // The two bounds of a pair must differ.
    Matrix4x4 r;
    r.at(0, 0) = 2 / (right - left);
    r.at(1, 1) = 2 / (top - bottom);
    r.at(2, 2) = -2 / (zFar - zNear);
    r.at(0, 3) = -(right + left) / (right - left);
    r.at(1, 3) = -(top + bottom) / (top - bottom);
    r.at(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
  }
  static Matrix4x4 Perspective(float fieldOfViewDeg, float aspect, float zNear, float zFar) {
    // The angle is the full vertical one; dividing by 360 rather than 180 halves it while turning
    // it into radians. 90 degrees gives tan(45°) = 1 and so f = 1.
    const float f = 1 / std::tan(fieldOfViewDeg * 3.14159265358979f / 360.0f);
    Matrix4x4 r;
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    r.at(2, 2) = (zFar + zNear) / (zNear - zFar);
    r.at(2, 3) = 2 * zFar * zNear / (zNear - zFar);
    // Puts -z into w, the distance in front of the eye, so that dividing by w shrinks far things.
    // The corner entry below has to be cleared, as the identity left a 1 there. At z = -zNear the
    // depth comes to -zNear / zNear = -1.
    r.at(3, 2) = -1;
    r.at(3, 3) = 0;
    return r;
  }
};

}  // namespace engine
