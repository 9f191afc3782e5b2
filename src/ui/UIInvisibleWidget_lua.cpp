// Describes UIInvisibleWidget to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "ui/UIInvisibleWidget.h"

namespace Holmfast {

void RegisterUIInvisibleWidget(engine::ClassRegistry& registry) {
  auto& w = registry.Class<UIInvisibleWidget, uikit::UIWidget>("UIInvisibleWidget");
  w.Method("Show", &UIInvisibleWidget::Show);
  w.Method("AddChild", &UIInvisibleWidget::AddChild);
  w.Method("RemoveChild", &UIInvisibleWidget::RemoveChild);
  w.Field("IsCopyMaterials", &UIInvisibleWidget::IsCopyMaterials);
  w.Field("IsTriggerHide", &UIInvisibleWidget::IsTriggerHide);
  w.Field("SetRenderingAction", &UIInvisibleWidget::SetRenderingAction);
  // Its own empty texture and no material, whatever is written.
  w.Property("mainTexture", &UIInvisibleWidget::texture,
             [](UIInvisibleWidget&, const std::shared_ptr<engine::Texture2D>&) {});
  w.Property("material", &UIInvisibleWidget::customMaterial,
             [](UIInvisibleWidget&, const std::shared_ptr<engine::Material>&) {});
}

}  // namespace Holmfast
