/*
 * Turns the enabled cameras and renderers into an ordered series of draws. Each camera collects
 * its image effects, then DrawScene builds a sorted list with one item per renderer and material
 * and has each renderer draw through a RenderContext. The working lists and the batch are members
 * reused from camera to camera, so one camera must be finished before the next begins.
 */
#include "engine/render/RenderPipeline.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/render/Graphics.h"

namespace engine {

void RenderContext::DrawMesh(Mesh& mesh, int subMesh, const Material& material, const Matrix4x4& model) {
  // Upload comes first because it yields the buffer ids and lays the index lists end to end, the
  // layout firstIndex relies on.
  Mesh::DeviceMesh buffers = mesh.Upload(device_);
  Draw(buffers.vertices, buffers.indices, mesh.firstIndex(subMesh),
       static_cast<std::uint32_t>(mesh.GetTriangles(subMesh).size()), material, model);
}

void RenderContext::Draw(BufferId vertices, BufferId indices, std::uint32_t first, std::uint32_t count,
                         const Material& material, const Matrix4x4& model) {
  FlushBatch();
  Graphics::DrawBuffers(device_, material, vertices, indices, first, count, viewProjection_ * model);
}

void RenderPipeline::Render() {
  TraceSpan span("render", "render");
  // Sorts a copy, which leaves the order of enabling intact for the next frame.
  cameras_.assign(Camera::enabledCameras().begin(), Camera::enabledCameras().end());
  // Stable, so that cameras of one depth keep the order they were enabled
  // in; by insertion, because std::stable_sort allocates and cameras are few.
  for (std::size_t i = 1; i < cameras_.size(); ++i)
    for (std::size_t j = i; j > 0 && cameras_[j - 1]->depth > cameras_[j]->depth; --j)
      std::swap(cameras_[j - 1], cameras_[j]);
  for (Camera* camera : cameras_) Render(*camera);
}

void RenderPipeline::Render(Camera& camera) {
  TraceSpan span("camera", "render", camera.gameObject()->name());
  effects_.clear();
  for (const auto& component : camera.gameObject()->components())
    if (auto* effect = dynamic_cast<CameraImageEffect*>(component.get()); effect && component->isActiveAndEnabled())
      effects_.push_back(effect);
  if (effects_.empty()) {
    DrawScene(camera, camera.targetTexture);
    return;
  }
  const int width = camera.targetTexture ? camera.targetTexture->width() : device_.screenWidth();
  const int height = camera.targetTexture ? camera.targetTexture->height() : device_.screenHeight();
  // Only this first image needs depth, for the scene itself; the images passed between effects are
  // requested without it.
  std::shared_ptr<RenderTexture> image = RenderTexture::GetTemporary(width, height, 24);
  DrawScene(camera, image);
  for (std::size_t i = 0; i < effects_.size(); ++i) {
    const bool last = i + 1 == effects_.size();
    // The last effect writes to the camera's own target, where null stands for the screen.
    std::shared_ptr<RenderTexture> next = last ? camera.targetTexture : RenderTexture::GetTemporary(width, height);
    effects_[i]->OnRenderImage(image, next);
    // Given back only after the next image was taken, so an effect cannot be handed its input as
    // its output. With four effects, the third can reuse the image the second has finished
    // reading.
    RenderTexture::ReleaseTemporary(image);
    image = next;
  }
}

void RenderPipeline::DrawScene(Camera& camera, const std::shared_ptr<RenderTexture>& target) {
  const int width = target ? target->width() : device_.screenWidth();
  const int height = target ? target->height() : device_.screenHeight();
  device_.SetRenderTarget(target ? target->DeviceTarget(device_) : 0, width, height);
  switch (camera.clearFlags) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor: device_.Clear(true, true, camera.backgroundColor); break;
    // Keeps the colours already in the target, so this camera's scene lies over what earlier
    // cameras drew.
    case CameraClearFlags::Depth: device_.Clear(false, true, camera.backgroundColor); break;
    case CameraClearFlags::Nothing: break;
  }

  const Matrix4x4 view = camera.worldToCameraMatrix();
  // A height of zero would divide by zero, so the aspect ratio falls back to 1.
  const Matrix4x4 viewProjection = camera.projectionMatrix(height ? float(width) / float(height) : 1.0f) * view;
  items_.clear();
  int order = 0;
  for (Renderer* renderer : Renderer::enabledRenderers()) {
    ++order;
    if (!camera.Sees(renderer->gameObject()->layer)) continue;
    // The camera looks along negative z in view space, so a point at z = -10 is 10 in front of it.
    const float distance = -view.MultiplyPoint(renderer->transform().position()).z;
    const auto& materials = renderer->sharedMaterials();
    for (std::size_t i = 0; i < materials.size(); ++i)
      if (materials[i])
        items_.push_back(
            {renderer, static_cast<int>(i), renderer->sortingOrder, materials[i]->renderQueue(), distance, order});
  }
  // sortingOrder outranks the queue. At distances 5 and 9, queue 2000 draws 5 first and queue 3000
  // draws 9 first. The order and index comparisons settle all remaining ties, which std::sort
  // alone would leave in no fixed order.
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.distance != b.distance)
      return a.queue > RenderQueue::GeometryLast ? a.distance > b.distance : a.distance < b.distance;
    if (a.order != b.order) return a.order < b.order;
    return a.index < b.index;
  });

  RenderContext context(device_, camera, viewProjection, batch_);
  for (const Item& item : items_) item.renderer->Render(context, item.index);
  // Quads still waiting belong to this camera's matrix and target, so they must go out before
  // either changes.
  context.FlushBatch();
}

}  // namespace engine

