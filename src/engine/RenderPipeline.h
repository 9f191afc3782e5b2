#pragma once
// The frame's drawing: every enabled camera, lowest depth first, draws the
// enabled renderers on the layers it sees, sorted by render queue, then
// opaque queues front to back and transparent ones (above 2500) back to
// front, then in the order the renderers were enabled. A camera with image
// effects draws into an intermediate texture that the effects pass along.
#include <vector>

#include "engine/Camera.h"
#include "engine/GraphicsDevice.h"
#include "engine/Renderer.h"

namespace engine {

// What a renderer draws through while a camera renders it.
class RenderContext {
 public:
  RenderContext(GraphicsDevice& device, const Matrix4x4& viewProjection)
      : device_(device), viewProjection_(viewProjection) {}

  GraphicsDevice& device() const { return device_; }
  const Matrix4x4& viewProjection() const { return viewProjection_; }
  void DrawMesh(Mesh& mesh, int subMesh, const Material& material, const Matrix4x4& model);

 private:
  GraphicsDevice& device_;
  const Matrix4x4& viewProjection_;
};

class RenderPipeline {
 public:
  explicit RenderPipeline(GraphicsDevice& device) : device_(device) {}

  // One frame: every enabled camera.
  void Render();
  void Render(Camera& camera);

 private:
  struct Item {
    Renderer* renderer;
    int index;
    int queue;
    float distance;  // in front of the camera
    int order;       // of enabling
  };

  void DrawScene(Camera& camera, const std::shared_ptr<RenderTexture>& target);

  GraphicsDevice& device_;
  std::vector<Camera*> cameras_;
  std::vector<Item> items_;
  std::vector<CameraImageEffect*> effects_;
};

}  // namespace engine
