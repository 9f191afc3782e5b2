#pragma once
// A transform's full matrices, composed level by level up its parents, so
// that non-uniform scales under rotations come out exact (the renderers that
// move vertices themselves need that; lossyScale does not give it).
#include "engine/core/GameObject.h"
#include "engine/core/RenderMath.h"

namespace engine {

inline Matrix4x4 LocalToWorldMatrix(const Transform& t) {
  Matrix4x4 m = Matrix4x4::TRS(t.localPosition, t.localRotation, t.localScale);
  for (const Transform* p = t.parent(); p; p = p->parent())
    m = Matrix4x4::TRS(p->localPosition, p->localRotation, p->localScale) * m;
  return m;
}

// The inverse of one level: 1/scale, then the inverse rotation, then the
// inverse translation. A zero scale maps everything onto the plane it flattens.
inline Matrix4x4 InverseTRS(Vector3 position, Quaternion rotation, Vector3 scale) {
  Matrix4x4 m = Matrix4x4::InverseRigid(position, rotation);
  const float inverse[3] = {scale.x ? 1 / scale.x : 0, scale.y ? 1 / scale.y : 0, scale.z ? 1 / scale.z : 0};
  for (int row = 0; row < 3; ++row)
    for (int c = 0; c < 4; ++c) m.at(row, c) *= inverse[row];
  return m;
}

inline Matrix4x4 WorldToLocalMatrix(const Transform& t) {
  Matrix4x4 m = InverseTRS(t.localPosition, t.localRotation, t.localScale);
  for (const Transform* p = t.parent(); p; p = p->parent())
    m = m * InverseTRS(p->localPosition, p->localRotation, p->localScale);
  return m;
}

// An affine matrix applied to a point, without the projective divide.
inline Vector3 TransformPoint(const Matrix4x4& m, Vector3 p) {
  return {m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3),
          m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3),
          m.at(2, 0) * p.x + m.at(2, 1) * p.y + m.at(2, 2) * p.z + m.at(2, 3)};
}

}  // namespace engine
