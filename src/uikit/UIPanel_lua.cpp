// Describes UIPanel to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "uikit/UIPanel.h"

namespace uikit {

// Publishes UIPanel with engine::Renderer as its base, binding names to the C++ accessors so that
// writes go through the setters and their clamping and change marks. Properties given only a
// getter, such as realDepth, offer no way to write.
void RegisterUIPanel(engine::ClassRegistry& registry) {
  auto& panel = registry.Class<UIPanel, engine::Renderer>("UIPanel");
  // The numbers must follow the order of UIPanel::Clipping.
  panel.Enum("Clipping", {{"None", 0}, {"SoftClip", 1}, {"TextureMask", 2}});
  panel.Property("depth", &UIPanel::depth, &UIPanel::SetDepth);
  panel.Property("realDepth", &UIPanel::realDepth);
  panel.Method("SetAddDepth", &UIPanel::SetAddDepth);
  panel.Property("alpha", &UIPanel::alpha, &UIPanel::SetAlpha);
  panel.Field("startingRenderQueue", &UIPanel::startingRenderQueue);
  panel.Property("clipping", &UIPanel::clipping, &UIPanel::SetClipping);
  panel.Property("clipRange", &UIPanel::clipRange, &UIPanel::SetClipRange);
  panel.Property("clipOffset", &UIPanel::clipOffset, &UIPanel::SetClipOffset);
  panel.Property("clipSoftness", &UIPanel::clipSoftness, &UIPanel::SetClipSoftness);
  panel.Property("clipTexture", &UIPanel::clipTexture, &UIPanel::SetClipTexture);
  panel.Property("finalClipRegion", &UIPanel::finalClipRegion);
  panel.Property("drawCalls", &UIPanel::drawCalls);
  // Gives out the number of widgets rather than the list of raw pointers.
  panel.Property("widgetCount", [](const UIPanel& p) { return static_cast<int>(p.widgets().size()); });
  panel.Static("UpdateAll", &UIPanel::UpdateAll);
}

}  // namespace uikit
