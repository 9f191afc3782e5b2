/*
 * Drives simple scene behaviours from the engine's callbacks: Start captures a starting state or
 * does one-time setup, and Update or FixedUpdate writes the new pose. The helpers at the top build
 * the rotations that the behaviours apply. Motion that needs a fixed origin keeps it in `startPos`
 * and works on a separate `pos`, which is then written to the transform.
 */
#include "effects/SceneMotion.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace Holmfast {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

engine::Vector3 Normalized(engine::Vector3 v) {
  const float length = std::sqrt(engine::Vector3::Dot(v, v));
  // A zero vector comes back unchanged, which avoids a division by zero.
  return length > 0 ? v * (1 / length) : v;
}

// A unit quaternion holds the axis times the sine of half the angle, and its cosine in w. For 180
// degrees about y the half angle is 90, giving (0, 1, 0, 0).
engine::Quaternion AngleAxis(float degrees, engine::Vector3 axis) {
  axis = Normalized(axis);
  const float half = degrees * kDegToRad * 0.5f;
  const float s = std::sin(half);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

// The rotation whose +z is `forward` and whose +y leans to world up (or to
// +z when forward is straight up or down).
engine::Quaternion LookAlong(engine::Vector3 forward) {
  const engine::Vector3 f = Normalized(forward);
  engine::Vector3 up{0, 1, 0};
  // With `forward` almost parallel to world up the cross product below would be close to zero and
  // give no usable right axis.
  if (std::abs(engine::Vector3::Dot(f, up)) > 0.9999f) up = {0, 0, 1};
  const engine::Vector3 r = Normalized(engine::Vector3::Cross(up, f));
  const engine::Vector3 u = engine::Vector3::Cross(f, r);
  // The matrix with columns r, u, f as a quaternion.
  const float trace = r.x + u.y + f.z;
  engine::Quaternion q;
  // Each branch divides by a component known to be large, since a divisor near zero would ruin the
  // result. Forward (0, 0, -1) gives r (-1, 0, 0), u (0, 1, 0) and trace -1, so the u.y branch
  // runs with s = 4 and yields (0, 1, 0, 0), a half turn about y.
  if (trace > 0) {
    const float s = std::sqrt(trace + 1) * 2;
    q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
  } else if (r.x > u.y && r.x > f.z) {
    const float s = std::sqrt(1 + r.x - u.y - f.z) * 2;
    q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
  } else if (u.y > f.z) {
    const float s = std::sqrt(1 + u.y - r.x - f.z) * 2;
    q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
  } else {
    const float s = std::sqrt(1 + f.z - r.x - u.y) * 2;
    q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
  }
  return q;
}

engine::Quaternion NormalizedRotation(engine::Quaternion q) {
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (length <= 0) return {};
  return {q.x / length, q.y / length, q.z / length, q.w / length};
}

}  // namespace

void LookAtCam::Update() {
  engine::Camera* camera = toLookAtCam.get();
  if (!camera) return;
  const engine::Vector3 cameraForward = camera->transform().rotation() * engine::Vector3{0, 0, 1};
  v = cameraForward * -1;
  transform().SetRotation(LookAlong(v));
}

void Fov::Start() {
  // A local scale y of 6 gives a field of view of 60.
  fov = transform().localScale.y * 10;
  ca = gameObject()->GetComponentInChildren<engine::Camera>();
}

void Fov::Update() {
  fov = transform().localScale.y * 10;
  if (engine::Camera* camera = ca.get()) camera->fieldOfView = fov;
}

void PosChange::Start() {
  startPos = pos = transform().localPosition;
}

void PosChange::Update() {
  engine::Transform& t = transform();
  // Degrees a frame, about the axis in the object's own space.
  if (IsRotX) t.localRotation = t.localRotation * AngleAxis(RotAngle.x, x);
  if (IsRotY) t.localRotation = t.localRotation * AngleAxis(RotAngle.y, y);
  if (IsRotZ) t.localRotation = t.localRotation * AngleAxis(RotAngle.z, z);
  const float now = static_cast<float>(engine::Time::time());
  // The offset is taken from `startPos` each time, so it does not accumulate. With start 2, speed
  // 1 and offset 1 the coordinate swings between 1 and 3.
  if (IsTranX) pos.x = startPos.x + std::sin(now * TranSpeed.x) * TranOffset.x;
  if (IsTranY) pos.y = startPos.y + std::sin(now * TranSpeed.y) * TranOffset.y;
  if (IsTranZ) pos.z = startPos.z + std::sin(now * TranSpeed.z) * TranOffset.z;
  // Written even when no axis bobs, so other code cannot move the object while this runs.
  t.localPosition = pos;
}

void Translation::Start() {
  startPos = pos = transform().localPosition;
}

void Translation::OnEnable() {
  // Only the fields are reset; the transform follows with the next step that moves it.
  exeTime = 0;
  pos = startPos;
}

void Translation::FixedUpdate() {
  exeTime += engine::Engine::Current().fixedDeltaTime();
  // The time is added before the test, so the step that reaches `time` no longer moves. With
  // `time` 2 and steps of 0.5, three steps move and the fourth does not.
  if (exeTime >= time) return;
  if (IsTranX) pos.x += TranSpeed.x;
  if (IsTranY) pos.y += TranSpeed.y;
  if (IsTranZ) pos.z += TranSpeed.z;
  transform().localPosition = pos;
}

void TuoLuoYi::Start() { engine::Input::SetGyroEnabled(true); }

void TuoLuoYi::Update() {
  const engine::Quaternion q = engine::Quaternion::Euler(270, 270, 0) * engine::Input::gyro().attitude;
  // Dropping z leaves a quaternion shorter than one, so it has to be normalized before it is used
  // as a rotation.
  tem = {-q.x, -q.y, 0, q.w};
  transform().SetRotation(NormalizedRotation({tem.x, tem.y, tem.z, tem.w}));
}

void PlaneMesh::Start() {
  auto* renderer = GetComponent<engine::MeshRenderer>();
  if (!renderer) return;
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
  mesh->SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  // Two triangles share the diagonal from corner 0 to corner 2 and are wound the same way.
  mesh->SetTriangles({0, 2, 1, 0, 3, 2});
  renderer->mesh = std::move(mesh);
}

// Runs once, so later changes to the box do not reach the material. A box at (0, 2, 0) with scale
// (4, 2, 6) gives the corners (-2, 1, -3) and (2, 3, 3). Its rotation is not read.
void InfoToReflMaterial::Start() {
  engine::GameObject* box = boundingBox.get();
  if (!box) return;
  const engine::Vector3 p = box->transform().position();
  const engine::Vector3 half = box->transform().localScale * 0.5f;
  centerBBox = p;
  BMin = p - half;
  BMax = p + half;
  // The three fields are filled in even without a material.
  if (!land) return;
  land->SetVector("_BBoxMin", {BMin.x, BMin.y, BMin.z, 0});
  land->SetVector("_BBoxMax", {BMax.x, BMax.y, BMax.z, 0});
  land->SetVector("_CubeMapPos", {centerBBox.x, centerBBox.y, centerBBox.z, 0});
}

}  // namespace Holmfast
