/*
 * Collects a run of widgets, joins their vertices into one array and draws them with one indexed
 * call. Add comes first for each widget, then Fill, then Draw, which uploads the buffers only when
 * Fill has run since the last upload or the device has none yet.
 */
#include "uikit/UIDrawCall.h"

#include "engine/render/Graphics.h"
#include "uikit/UIWidget.h"

namespace uikit {

// Widgets have to arrive in depth order, as the range is taken from the first and the latest:
// depths 3, 3, 7 give 3 to 7. The widget also gets a pointer back to this draw call.
void UIDrawCall::Add(UIWidget* widget) {
  if (widgets_.empty()) depthStart_ = widget->depth();
  depthEnd_ = widget->depth();
  widgets_.push_back(widget);
  if (widget->renderNotice_) notified_.push_back(widget);
  widget->drawCall_ = this;
  widget->drawn_ = true;
}

void UIDrawCall::NotifyRender() const {
  // The notice is tested again because it may have been cleared since Add listed the widget.
  for (UIWidget* widget : notified_)
    if (widget->renderNotice_) widget->renderNotice_();
}

void UIDrawCall::Fill() {
  vertices_.clear();
  for (const UIWidget* widget : widgets_)
    vertices_.insert(vertices_.end(), widget->panelVertices_.begin(), widget->panelVertices_.end());
  const std::size_t neededIndices = vertices_.size() / 4 * 6;
  // Indices depend only on the quad's number, so existing ones are kept and the array only grows.
  // Quad 1 adds 4, 5, 6, 4, 6, 7: two triangles sharing a diagonal.
  for (auto quad = static_cast<std::uint32_t>(indices_.size() / 6); indices_.size() < neededIndices; ++quad)
    for (std::uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(quad * 4 + corner);
  uploaded_ = false;
}

void UIDrawCall::Draw(engine::RenderContext& context, const engine::Matrix4x4& model) {
  if (vertices_.empty()) return;
  engine::GraphicsDevice& device = context.device();
  if (!vertexBuffer_.On(device)) {
    vertexBuffer_.Set(device, device.CreateBuffer(engine::BufferKind::Vertices));
    indexBuffer_.Set(device, device.CreateBuffer(engine::BufferKind::Indices));
    // New buffers are empty, so the data must be sent again even if an earlier device had it.
    uploaded_ = false;
  }
  if (!uploaded_) {
    device.UpdateBuffer(vertexBuffer_.On(device), engine::BytesOf(vertices_));
    device.UpdateBuffer(indexBuffer_.On(device), engine::BytesOf(indices_));
    uploaded_ = true;
  }
  context.FlushBatch();  // particles sorted before this draw call draw before it
  // The index count comes from the vertices, since indices_ may still be longer from a fuller
  // frame: 8 vertices draw 12 indices.
  engine::Graphics::DrawBuffers(device, *material_, vertexBuffer_.On(device), indexBuffer_.On(device), 0,
                                static_cast<std::uint32_t>(vertices_.size() / 4 * 6),
                                context.viewProjection() * model, texture_);
}

}  // namespace uikit
