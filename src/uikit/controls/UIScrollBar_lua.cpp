// Describes UIScrollBar to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "uikit/controls/UIScrollBar.h"

namespace uikit {

void RegisterUIScrollBar(engine::ClassRegistry& registry) {
  auto& bar = registry.Class<UIScrollBar, UIProgressBar>("UIScrollBar");
  bar.Field("scrollView", &UIScrollBar::scrollView);
  bar.Property("barSize", &UIScrollBar::barSize, &UIScrollBar::SetBarSize);
}

}  // namespace uikit
