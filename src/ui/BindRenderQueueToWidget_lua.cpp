// Describes BindRenderQueueToWidget to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "ui/BindRenderQueueToWidget.h"

namespace Holmfast {

void RegisterBindRenderQueueToWidget(engine::ClassRegistry& registry) {
  auto& b = registry.Class<BindRenderQueueToWidget, engine::Component>("BindRenderQueueToWidget");
  b.Field("BindTarget", &BindRenderQueueToWidget::BindTarget);
  b.Property("RenderQueueReadOnly", [](const BindRenderQueueToWidget& bind) { return bind.RenderQueueReadOnly; });
  b.Method("ClearRendererList", &BindRenderQueueToWidget::ClearRendererList);
  b.Method("AddRendererList", &BindRenderQueueToWidget::AddRendererList);
}

}  // namespace Holmfast
