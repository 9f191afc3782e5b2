// Describes UIRoot to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "uikit/UIRoot.h"

namespace uikit {

// Publishes UIRoot with engine::Component as its base: the scaling settings as plain fields, the
// sizes derived from them as properties with a getter only. A changed field reaches the transform
// at the next UpdateScale, which can also be called directly.
void RegisterUIRoot(engine::ClassRegistry& registry) {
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
}

}  // namespace uikit
