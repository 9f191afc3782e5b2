/*
 * Copies the render queue of the target's draw call to the materials of the listed renderers in
 * two steps, where RendererQueueIsChange must come first because it stores the queue that
 * ChangeRendererQueue writes.
 */
#include "ui/BindRenderQueueToWidget.h"

#include "uikit/UIDrawCall.h"

namespace Holmfast {

void BindRenderQueueToWidget::AddRendererList(engine::Renderer* renderer) {
  if (renderer) _rendererList.emplace_back(renderer);
}

bool BindRenderQueueToWidget::RendererQueueIsChange() {
  UIInvisibleWidget* target = BindTarget.get();
  if (!target || !target->drawCall()) return false;
  const int queue = target->drawCall()->renderQueue();
  if (queue == RenderQueueReadOnly) return false;
  RenderQueueReadOnly = queue;
  return true;
}

void BindRenderQueueToWidget::ChangeRendererQueue() {
  for (const auto& ref : _rendererList)
    if (engine::Renderer* renderer = ref.get())
      for (const auto& material : renderer->sharedMaterials())
        if (material) material->SetRenderQueue(RenderQueueReadOnly);
}

void BindRenderQueueToWidget::BindEnable() {
  UIInvisibleWidget* target = BindTarget.get();
  if (!target) return;
  // Zero makes the next check report a change, so the materials get the queue again after each
  // enabling.
  RenderQueueReadOnly = 0;
  target->AddChild(GetInstanceID(), this);
}

void BindRenderQueueToWidget::BindDisable() {
  UIInvisibleWidget* target = BindTarget.get();
  if (!target) return;
  RenderQueueReadOnly = 0;
  target->RemoveChild(GetInstanceID());
}

void BindRenderQueueToWidget::CheckCopyMaterials() {
  UIInvisibleWidget* target = BindTarget.get();
  if (!target || !target->IsCopyMaterials || _isCopyed) return;
  // The result of materials() is dropped, and _isCopyed lets this pass run once; renderers listed
  // later get no such call.
  for (const auto& ref : _rendererList)
    if (engine::Renderer* renderer = ref.get()) renderer->materials();
  _isCopyed = true;
}

}  // namespace Holmfast
