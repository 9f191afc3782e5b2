#pragma once
// The 3D value types of the scene (Vector3, Quaternion, Bounds) and Mathf,
// the scalar helpers games use with them. Space is left-handed: +x right,
// +y up, +z forward; angles are degrees wherever scripts see them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "engine/reflect/ValueType.h"

namespace engine {

// Scalars are doubles, as script numbers are; the vectors are floats.
struct Mathf {
  static constexpr double PI = 3.14159265358979323846;
  static constexpr double Deg2Rad = PI / 180.0;
  static constexpr double Rad2Deg = 180.0 / PI;
  static constexpr double Infinity = std::numeric_limits<double>::infinity();
  // The smallest float above zero.
  static constexpr double Epsilon = std::numeric_limits<float>::denorm_min();

  static double Clamp(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }
  static double Clamp01(double v) { return Clamp(v, 0, 1); }
  static double Lerp(double a, double b, double t) { return a + (b - a) * Clamp01(t); }
  static double LerpUnclamped(double a, double b, double t) { return a + (b - a) * t; }
  // Where v lies between a and b, from 0 to 1; 0 when a equals b.
  static double InverseLerp(double a, double b, double v) { return a != b ? Clamp01((v - a) / (b - a)) : 0; }
  static double MoveTowards(double current, double target, double maxDelta) {
    return std::fabs(target - current) <= maxDelta ? target : current + (target > current ? maxDelta : -maxDelta);
  }
  // 1 for zero and positive numbers, -1 for negative ones.
  static double Sign(double v) { return v >= 0 ? 1.0 : -1.0; }
  // Equal but for float error: within a millionth of their size.
  static bool Approximately(double a, double b) {
    return std::fabs(b - a) < std::max(1e-6 * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8);
  }
  // t wrapped into [0, length).
  static double Repeat(double t, double length) { return Clamp(t - std::floor(t / length) * length, 0, length); }
  // t bounced between 0 and length.
  static double PingPong(double t, double length) {
    t = Repeat(t, length * 2);
    return length - std::fabs(t - length);
  }
  // The shortest difference between two angles, in (-180, 180].
  static double DeltaAngle(double current, double target) {
    double d = Repeat(target - current, 360);
    return d > 180 ? d - 360 : d;
  }
  static double LerpAngle(double a, double b, double t) { return a + DeltaAngle(a, b) * Clamp01(t); }
  static double MoveTowardsAngle(double current, double target, double maxDelta) {
    double d = DeltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    return MoveTowards(current, current + d, maxDelta);
  }
  // Hermite ease between from and to.
  static double SmoothStep(double from, double to, double t) {
    t = Clamp01(t);
    t = -2 * t * t * t + 3 * t * t;
    return to * t + from * (1 - t);
  }
  // Halves go to the even neighbour (2.5 is 2, 3.5 is 4).
  static double Round(double v) { return std::nearbyint(v); }
  static bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }
  // The smallest power of two not below v (0 for 0 and less).
  static int NextPowerOfTwo(int v) {
    if (v <= 0) return 0;
    int p = 1;
    while (p < v && p < (1 << 30)) p <<= 1;
    return p;
  }
  // A critically damped spring toward target: the new value and velocity.
  static std::tuple<double, double> SmoothDamp(double current, double target, double velocity, double smoothTime,
                                               double maxSpeed, double deltaTime);
};

// What the vectors of every size share, on a type with `magnitude()` and
// the arithmetic operators.
template <class V>
V ClampMagnitudeOf(V v, float maxLength) {
  const float m = v.magnitude();
  return m > maxLength && m > 0 ? v * (maxLength / m) : v;
}
template <class V>
V MoveTowardsOf(V current, V target, float maxDelta) {
  const V d = target - current;
  const float m = d.magnitude();
  return m <= maxDelta || m == 0 ? target : current + d * (maxDelta / m);
}

struct Vector3 {
  float x = 0, y = 0, z = 0;

  friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
  friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend Vector3 operator*(float s, Vector3 a) { return a * s; }
  friend Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
  friend bool operator==(Vector3 a, Vector3 b) = default;
  // Equal but for float error: the difference is shorter than 1e-5.
  static bool Near(Vector3 a, Vector3 b) { return SqrMagnitude(a - b) < 1e-10f; }

  static Vector3 Zero() { return {}; }
  static Vector3 One() { return {1, 1, 1}; }
  static Vector3 Up() { return {0, 1, 0}; }
  static Vector3 Right() { return {1, 0, 0}; }
  static Vector3 Forward() { return {0, 0, 1}; }

  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static float SqrMagnitude(Vector3 a) { return Dot(a, a); }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static Vector3 Min(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
  static Vector3 Max(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
  // The unsigned angle between two directions, in degrees; 0 when either is zero.
  static float Angle(Vector3 from, Vector3 to) {
    const float d = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
    if (d < 1e-15f) return 0;
    return std::acos(Mathf::Clamp(Dot(from, to) / d, -1, 1)) * Mathf::Rad2Deg;
  }
  // The angle signed by the side of `axis` the turn goes round.
  static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
  }
  static Vector3 ClampMagnitude(Vector3 v, float maxLength) { return ClampMagnitudeOf(v, maxLength); }
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    return MoveTowardsOf(current, target, maxDelta);
  }
  static Vector3 Project(Vector3 v, Vector3 onNormal) {
    const float s = SqrMagnitude(onNormal);
    return s < 1e-15f ? Vector3{} : onNormal * (Dot(v, onNormal) / s);
  }
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) { return v - Project(v, planeNormal); }
  static Vector3 Reflect(Vector3 direction, Vector3 normal) {
    return direction - normal * (2 * Dot(normal, direction));
  }
  // Turns current toward target by at most maxRadians, changing its length by at most maxMagnitudeDelta.
  static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadians, float maxMagnitudeDelta);
  static Vector3 Slerp(Vector3 a, Vector3 b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }
  // Between two directions along the arc, their lengths interpolated.
  static Vector3 SlerpUnclamped(Vector3 a, Vector3 b, float t);
  // Each component as Mathf::SmoothDamp: the new value and velocity.
  static std::tuple<Vector3, Vector3> SmoothDamp(Vector3 current, Vector3 target, Vector3 velocity, float smoothTime,
                                                 float maxSpeed, float deltaTime);

  float magnitude() const { return std::sqrt(Dot(*this, *this)); }
  float sqrMagnitude() const { return Dot(*this, *this); }
  // The zero vector stays zero.
  Vector3 normalized() const {
    const float m = magnitude();
    return m > 1e-6f ? *this * (1 / m) : Vector3{};
  }
};
template <>
struct IsValueType<Vector3> : std::true_type {};

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  static Quaternion Identity() { return {}; }
  static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static Quaternion Inverse(Quaternion q) {
    const float n = Dot(q, q);
    return n > 0 ? Quaternion{-q.x / n, -q.y / n, -q.z / n, q.w / n} : q;
  }
  // Rotation in degrees about z, then x, then y, as game engines apply Euler angles.
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  // Looking along `forward` with the top toward `up`.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
  // The shortest rotation turning direction `from` onto `to`.
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  static Quaternion Normalize(Quaternion q) {
    const float m = std::sqrt(Dot(q, q));
    return m < 1e-6f ? Identity() : Quaternion{q.x / m, q.y / m, q.z / m, q.w / m};
  }
  // The angle between two rotations, in degrees.
  static float Angle(Quaternion a, Quaternion b) {
    const float d = std::min(std::fabs(Dot(a, b)), 1.0f);
    return d > 1 - 1e-6f ? 0 : std::acos(d) * 2 * Mathf::Rad2Deg;
  }
  static Quaternion Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  // Componentwise along the shorter way round, normalized.
  static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
  // The same rotation, as both signs of a quaternion are.
  static bool Near(Quaternion a, Quaternion b) { return Dot(a, b) > 1 - 1e-6f; }

  // Degrees about x, y and z, each in [0, 360), that Euler turns back into this rotation.
  Vector3 eulerAngles() const;
  // The angle in degrees and the axis it turns about.
  std::tuple<float, Vector3> ToAngleAxis() const;

  friend bool operator==(Quaternion a, Quaternion b) = default;
  friend Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  friend Vector3 operator*(Quaternion q, Vector3 v) {
    // v' = v + 2w(u x v) + 2u x (u x v), u = (x, y, z)
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * q.w + Vector3::Cross(u, t);
  }
};
template <>
struct IsValueType<Quaternion> : std::true_type {};

// An axis-aligned box: its centre and half its size.
struct Bounds {
  Vector3 center{};
  Vector3 extents{};

  static Bounds FromCenterSize(Vector3 center, Vector3 size) { return {center, size * 0.5f}; }
  Vector3 size() const { return extents * 2.0f; }
  void SetSize(Vector3 size) { extents = size * 0.5f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  void SetMinMax(Vector3 lo, Vector3 hi) {
    extents = (hi - lo) * 0.5f;
    center = lo + extents;
  }
  void SetMin(Vector3 lo) { SetMinMax(lo, max()); }
  void SetMax(Vector3 hi) { SetMinMax(min(), hi); }
  bool Contains(Vector3 p) const {
    const Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
  bool Intersects(const Bounds& b) const {
    const Vector3 lo = min(), hi = max(), blo = b.min(), bhi = b.max();
    return lo.x <= bhi.x && hi.x >= blo.x && lo.y <= bhi.y && hi.y >= blo.y && lo.z <= bhi.z && hi.z >= blo.z;
  }
  void Encapsulate(Vector3 p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
  void Encapsulate(const Bounds& b) {
    Encapsulate(b.min());
    Encapsulate(b.max());
  }
  // Grows the size by `amount` on every axis.
  void Expand(float amount) { extents = extents + Vector3{amount, amount, amount} * 0.5f; }
  Vector3 ClosestPoint(Vector3 p) const { return Vector3::Min(Vector3::Max(p, min()), max()); }
  float SqrDistance(Vector3 p) const { return Vector3::SqrMagnitude(p - ClosestPoint(p)); }
  friend bool operator==(const Bounds& a, const Bounds& b) = default;
};
template <>
struct IsValueType<Bounds> : std::true_type {};

inline Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  constexpr float toHalfRad = static_cast<float>(Mathf::PI / 360.0);
  auto axis = [](float angle, int which) {
    float s = std::sin(angle), c = std::cos(angle);
    Quaternion q{0, 0, 0, c};
    (which == 0 ? q.x : which == 1 ? q.y : q.z) = s;
    return q;
  };
  return axis(yDeg * toHalfRad, 1) * axis(xDeg * toHalfRad, 0) * axis(zDeg * toHalfRad, 2);
}

}  // namespace engine
