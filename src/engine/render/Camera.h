#pragma once
// A camera: what it sees (a layer mask), how (orthographic or perspective,
// clip planes), when among the others (depth: lower draws first), what it
// clears, and where it draws (the screen or a render texture). Components
// of its object that are image effects post-process its image.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/RenderMath.h"
#include "engine/render/RenderTexture.h"

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// Implemented by components on a camera's object: each frame the camera
// hands the effect its image in `source`; the effect draws its result into
// `destination` (nullptr: the screen), normally with Graphics::Blit.
// Effects run in the order they were added to the object.
class CameraImageEffect {
 public:
  virtual void OnRenderImage(const std::shared_ptr<RenderTexture>& source,
                             const std::shared_ptr<RenderTexture>& destination) = 0;

 protected:
  ~CameraImageEffect() = default;
};

class Camera : public Component {
 public:
  // What a new camera clears to; also the screen's colour while no camera draws.
  static constexpr Color kDefaultBackground{0, 0, 0, 1};

  bool orthographic = false;
  float orthographicSize = 5;  // half the height it sees, in world units
  float fieldOfView = 60;      // vertical, in degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  int cullingMask = -1;  // bit n set: it sees objects of layer n
  float depth = 0;
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Color backgroundColor = kDefaultBackground;
  std::shared_ptr<RenderTexture> targetTexture;

  bool Sees(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1; }
  // From world space to an eye space looking down -z (the camera looks
  // along its +z).
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix(float aspect) const;

  // Enabled cameras in the order they were enabled.
  static const std::vector<Camera*>& enabledCameras();
  // Enabled cameras, lowest depth first (ties in the order they were enabled).
  static std::vector<Camera*> allCameras();
  // The enabled camera of the lowest depth, or nullptr.
  static Camera* main();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
