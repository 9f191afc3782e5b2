#pragma once
// One draw of a panel: a run of its widgets, in depth order, that share
// material, texture and shader. Its vertices are in the panel's space and
// are refilled only when one of its widgets changed; its render queue
// places it among the scene's renderers.
#include <memory>
#include <vector>

#include "engine/render/GraphicsDevice.h"
#include "engine/render/Material.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Texture.h"

namespace uikit {

class UIWidget;

class UIDrawCall {
 public:
  UIDrawCall(std::shared_ptr<engine::Material> material, engine::Texture* texture)
      : material_(std::move(material)), texture_(texture) {}

  // This draw call's own material: the widgets' (or the toolkit's default)
  // with the panel's clipping shader and values, and the render queue.
  const std::shared_ptr<engine::Material>& material() const { return material_; }
  engine::Texture* texture() const { return texture_; }
  int renderQueue() const { return material_->renderQueue(); }
  int depthStart() const { return depthStart_; }
  int depthEnd() const { return depthEnd_; }
  int quadCount() const { return static_cast<int>(vertices_.size() / 4); }
  const std::vector<UIWidget*>& widgets() const { return widgets_; }
  const std::vector<engine::Vertex>& vertices() const { return vertices_; }

  void Add(UIWidget* widget);
  // Tells the widgets that asked for it (UIWidget::SetRenderNotice) that
  // the draw call is about to render.
  void NotifyRender() const;
  // A widget leaving its panel is told nothing more, even before the panel rebuilds.
  void StopNotifying(const UIWidget* widget) { std::erase(notified_, widget); }
  // Takes the panel-space vertices of its widgets again.
  void Fill();
  // Draws with `model` (the panel's transform).
  void Draw(engine::RenderContext& context, const engine::Matrix4x4& model);

 private:
  std::shared_ptr<engine::Material> material_;
  engine::Texture* texture_;
  std::vector<UIWidget*> widgets_;
  std::vector<UIWidget*> notified_;
  int depthStart_ = 0, depthEnd_ = 0;
  std::vector<engine::Vertex> vertices_;
  std::vector<std::uint32_t> indices_;
  bool uploaded_ = false;
  engine::DeviceResource vertexBuffer_{engine::ResourceKind::Buffer};
  engine::DeviceResource indexBuffer_{engine::ResourceKind::Buffer};
};

}  // namespace uikit
