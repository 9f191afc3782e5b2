#include "uikit/UIPanel_lua.h"

#include "engine/reflect/ClassRegistry.h"
#include "uikit/UIDrawCall.h"
#include "uikit/UIPanel.h"
#include "uikit/UIRoot.h"

namespace uikit {

void RegisterUIPanel(engine::ClassRegistry& registry) {
  auto& root = registry.Class<UIRoot, engine::Component>("UIRoot");
  root.Enum("Scaling", {{"FixedHeight", 0}, {"FitWithin", 1}});
  root.Field("scalingStyle", &UIRoot::scalingStyle);
  root.Field("manualHeight", &UIRoot::manualHeight);
  root.Field("minimumHeight", &UIRoot::minimumHeight);
  root.Field("maximumHeight", &UIRoot::maximumHeight);
  root.Property("activeHeight", &UIRoot::activeHeight);
  root.Property("activeWidth", &UIRoot::activeWidth);
  root.Property("pixelSizeAdjustment", &UIRoot::pixelSizeAdjustment);
  root.Method("UpdateScale", &UIRoot::UpdateScale);

  // Read-only: a draw call is the panel's to build.
  auto& drawCall = registry.Class<UIDrawCall>("UIDrawCall");
  drawCall.Property("renderQueue", &UIDrawCall::renderQueue);
  drawCall.Property("depthStart", &UIDrawCall::depthStart);
  drawCall.Property("depthEnd", &UIDrawCall::depthEnd);
  drawCall.Property("quadCount", &UIDrawCall::quadCount);
  drawCall.Property("material", &UIDrawCall::material);

  auto& panel = registry.Class<UIPanel, engine::Renderer>("UIPanel");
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
  panel.Property("widgetCount", [](const UIPanel& p) { return static_cast<int>(p.widgets().size()); });
  panel.Static("UpdateAll", &UIPanel::UpdateAll);
}

}  // namespace uikit
