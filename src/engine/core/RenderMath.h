#pragma once
// The value types of drawing: colours, 2- and 4-component vectors and 4x4
// matrices (column-major, as OpenGL takes them).
#include <cmath>
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

struct Vector2 {
  float x = 0, y = 0;
  friend bool operator==(Vector2 a, Vector2 b) = default;
};

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  friend bool operator==(Vector4 a, Vector4 b) = default;
};

// Components from 0 to 1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  friend bool operator==(Color a, Color b) = default;
  static Color White() { return {1, 1, 1, 1}; }
};

// A colour as vertices carry it, 8 bits a component.
struct Color32 {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  friend bool operator==(Color32 a, Color32 b) = default;
  static Color32 From(Color c) {
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround((v < 0 ? 0 : v > 1 ? 1 : v) * 255)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
  }
};

struct Matrix4x4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int column) { return m[column * 4 + row]; }
  float at(int row, int column) const { return m[column * 4 + row]; }

  static Matrix4x4 Identity() { return {}; }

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
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    return {(at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3)) / w,
            (at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3)) / w,
            (at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)) / w};
  }

  // Translation, then rotation, then scale applied to a point: T * R * S.
  static Matrix4x4 TRS(Vector3 t, Quaternion q, Vector3 s) {
    Matrix4x4 r;
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float rot[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                             {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                             {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    const float scale[3] = {s.x, s.y, s.z};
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
    Vector3 back = Quaternion::Inverse(q) * (t * -1.0f);
    r.at(0, 3) = back.x;
    r.at(1, 3) = back.y;
    r.at(2, 3) = back.z;
    return r;
  }

  // OpenGL's clip space from an eye space looking down -z.
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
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
    const float f = 1 / std::tan(fieldOfViewDeg * 3.14159265358979f / 360.0f);
    Matrix4x4 r;
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    r.at(2, 2) = (zFar + zNear) / (zNear - zFar);
    r.at(2, 3) = 2 * zFar * zNear / (zNear - zFar);
    r.at(3, 2) = -1;
    r.at(3, 3) = 0;
    return r;
  }
};

}  // namespace engine
