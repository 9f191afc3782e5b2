#pragma once
// A 2D affine transform, the drawing canvas's current transform:
//   x' = a x + c y + tx,  y' = b x + d y + ty.
// Translate, Rotate and Scale apply in the transform's own space, so a
// later one is applied to the shapes first (a translation then a rotation
// turns shapes about the translated origin).
#include <cmath>

#include "engine/core/RenderMath.h"

namespace uikit {

struct Affine2D {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  engine::Vector2 Apply(float x, float y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
  engine::Vector3 Apply3(float x, float y) const { return {a * x + c * y + tx, b * x + d * y + ty, 0}; }

  void Translate(float x, float y) {
    tx += a * x + c * y;
    ty += b * x + d * y;
  }
  // Counter-clockwise, in radians.
  void Rotate(float radians) {
    const float cs = std::cos(radians), sn = std::sin(radians);
    const Affine2D was = *this;
    a = was.a * cs + was.c * sn;
    b = was.b * cs + was.d * sn;
    c = was.c * cs - was.a * sn;
    d = was.d * cs - was.b * sn;
  }
  void Scale(float sx, float sy) {
    a *= sx, b *= sx;
    c *= sy, d *= sy;
  }
  // How much longer lengths get, on average over the two axes.
  float scale() const { return std::sqrt(std::abs(a * d - b * c)); }
};

}  // namespace uikit
