#pragma once
// Behaviours that move, turn or shape their scene object each frame: facing
// the camera, a field of view driven by scale, procedural turning and bobbing,
// a timed slide, a view tilting with the device, a unit quad, and the box of
// box-projected reflections.
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/RenderMath.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"

namespace Holmfast {

// Keeps the object's forward direction opposite the camera's: it always
// faces the camera plane.
class LookAtCam final : public engine::Component {
 public:
  engine::Ref<engine::Camera> toLookAtCam;
  engine::Vector3 v{};

 protected:
  void Update() override;
};

// The first camera below the object takes the object's local scale y times
// 10 as its field of view, so an animation of the scale drives it.
class Fov final : public engine::Component {
 public:
  float fov = 0;
  engine::Ref<engine::Camera> ca;

 protected:
  void Start() override;
  void Update() override;
};

// Turns about its own axes by fixed degrees a frame, and bobs along chosen
// axes by a sine of the game time.
class PosChange final : public engine::Component {
 public:
  bool IsRotX = true, IsRotY = true, IsRotZ = true;
  engine::Vector3 RotAngle{3, 3, 3};
  bool IsTranX = false, IsTranY = true, IsTranZ = false;
  engine::Vector3 TranSpeed{1, 1, 1};
  engine::Vector3 TranOffset{1, 1, 1};
  engine::Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  engine::Vector3 pos{}, startPos{};

 protected:
  void Start() override;
  void Update() override;
};

// Slides by TranSpeed a physics step for `time` seconds of steps, then
// stays; enabling it again starts over from where it started.
class Translation final : public engine::Component {
 public:
  bool IsTranX = false, IsTranY = true, IsTranZ = false;
  engine::Vector3 TranSpeed{0.02f, -0.02f, 0.02f};
  float time = 2;
  engine::Vector3 pos{}, startPos{};
  float exeTime = 0;

 protected:
  void Start() override;
  void OnEnable() override;
  void FixedUpdate() override;
};

// A view that tilts with the device's gyroscope.
class TuoLuoYi final : public engine::Component {
 public:
  engine::Vector4 tem{};

 protected:
  void Start() override;
  void Update() override;
};

// Gives the object's mesh renderer a unit quad in its local x-y plane, its
// corner at the origin.
class PlaneMesh final : public engine::Component {
 protected:
  void Start() override;
};

// Hands a material the box of box-projected reflections: the box object's
// position is the centre, its local scale the extent.
class InfoToReflMaterial final : public engine::Component {
 public:
  engine::Ref<engine::GameObject> boundingBox;
  std::shared_ptr<engine::Material> land;
  engine::Vector3 BMin{}, BMax{}, centerBBox{};

 protected:
  void Start() override;
};

}  // namespace Holmfast
