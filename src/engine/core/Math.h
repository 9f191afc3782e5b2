#pragma once
// The small vector and rotation types the transform hierarchy needs.
#include <cmath>

namespace engine {

struct Vector3 {
  float x = 0, y = 0, z = 0;

  friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend bool operator==(Vector3 a, Vector3 b) = default;
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vector3 One() { return {1, 1, 1}; }
  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static Vector3 Cross(Vector3 a, Vector3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  float magnitude() const { return std::sqrt(Dot(*this, *this)); }
  // The zero vector stays zero.
  Vector3 normalized() const {
    const float m = magnitude();
    return m > 1e-6f ? *this * (1 / m) : Vector3{};
  }
};

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  static Quaternion Identity() { return {}; }
  static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
  // Rotation in degrees about z, then x, then y, as game engines apply Euler angles.
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);

  friend Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  friend Vector3 operator*(Quaternion q, Vector3 v) {
    // v' = v + 2w(u x v) + 2u x (u x v), u = (x, y, z)
    Vector3 u{q.x, q.y, q.z};
    auto cross = [](Vector3 a, Vector3 b) {
      return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    Vector3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
  }
};

inline Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  constexpr float toHalfRad = 3.14159265358979f / 360.0f;
  auto axis = [](float angle, int which) {
    float s = std::sin(angle), c = std::cos(angle);
    Quaternion q{0, 0, 0, c};
    (which == 0 ? q.x : which == 1 ? q.y : q.z) = s;
    return q;
  };
  return axis(yDeg * toHalfRad, 1) * axis(xDeg * toHalfRad, 0) * axis(zDeg * toHalfRad, 2);
}

}  // namespace engine
