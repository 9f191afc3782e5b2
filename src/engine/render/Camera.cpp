/*
 * Tracks the enabled cameras of the current ClientContext and builds view and projection matrices.
 * Enabling appends to the list and disabling erases from it, so its order settles ties in depth.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/ClientContext.h"
#include "engine/core/GameObject.h"

namespace engine {
namespace {

struct EnabledCameras {
  std::vector<Camera*> value;
};

std::vector<Camera*>& Enabled() { return ClientContext::Current().Get<EnabledCameras>().value; }

}  // namespace

void Camera::OnEnable() { Enabled().push_back(this); }
void Camera::OnDisable() { std::erase(Enabled(), this); }

const std::vector<Camera*>& Camera::enabledCameras() { return Enabled(); }

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> cameras = Enabled();
  // Sorts a copy, leaving the enabling order intact.
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return cameras;
}

Camera* Camera::main() {
  Camera* best = nullptr;
  // The strict comparison keeps the earlier enabled camera on a tie, agreeing with allCameras.
  for (Camera* c : Enabled())
    if (!best || c->depth < best->depth) best = c;
  return best;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  Matrix4x4 flip;
  // Applied after the inverse, this turns a point 5 units ahead from z = 5 to z = -5.
  flip.at(2, 2) = -1;
  return flip * Matrix4x4::InverseRigid(transform().position(), transform().rotation());
}

Matrix4x4 Camera::projectionMatrix(float aspect) const {
  // Size 5 at aspect 2 spans x from -10 to 10 and y from -5 to 5.
  if (orthographic)
    return Matrix4x4::Ortho(-orthographicSize * aspect, orthographicSize * aspect, -orthographicSize, orthographicSize,
                            nearClipPlane, farClipPlane);
  return Matrix4x4::Perspective(fieldOfView, aspect, nearClipPlane, farClipPlane);
}

}  // namespace engine
