#pragma once
// The frame's drawing: every enabled camera, lowest depth first, draws the
// enabled renderers on the layers it sees, sorted by render queue, then
// opaque queues front to back and transparent ones (above 2500) back to
// front, then in the order the renderers were enabled. A camera with image
// effects draws into an intermediate texture that the effects pass along.
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteBatch.h"

namespace engine {

// What a renderer draws through while a camera renders it. Quads added to
// the batch (particles, lines, trails) are drawn before the next mesh and at
// the end, so consecutive batched renderers of one material and texture
// share a draw call and the sorted order holds.
class RenderContext {
 public:
  RenderContext(GraphicsDevice& device, const Camera& camera, const Matrix4x4& viewProjection, SpriteBatch& batch)
      : device_(device), camera_(camera), viewProjection_(viewProjection), batch_(batch) {}

  GraphicsDevice& device() const { return device_; }
  const Camera& camera() const { return camera_; }
  const Matrix4x4& viewProjection() const { return viewProjection_; }
  SpriteBatch& batch() const { return batch_; }
  void DrawMesh(Mesh& mesh, int subMesh, const Material& material, const Matrix4x4& model);
  // `count` indices from `first` of buffers the renderer keeps itself.
  void Draw(BufferId vertices, BufferId indices, std::uint32_t first, std::uint32_t count, const Material& material,
            const Matrix4x4& model);
  void FlushBatch() { batch_.Flush(device_, viewProjection_); }

 private:
  GraphicsDevice& device_;
  const Camera& camera_;
  const Matrix4x4& viewProjection_;
  SpriteBatch& batch_;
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
    int sortingOrder;
    int queue;
    float distance;  // in front of the camera
    int order;       // of enabling
  };

  void DrawScene(Camera& camera, const std::shared_ptr<RenderTexture>& target);

  GraphicsDevice& device_;
  std::vector<Camera*> cameras_;
  std::vector<Item> items_;
  std::vector<CameraImageEffect*> effects_;
  SpriteBatch batch_;
};

}  // namespace engine
