// Describes UIProgressBar to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "uikit/controls/UIProgressBar.h"

namespace uikit {

void RegisterUIProgressBar(engine::ClassRegistry& registry) {
  auto& bar = registry.Class<UIProgressBar, engine::Component>("UIProgressBar");
  // The numbers follow the declared order of FillDirection and must change with it.
  bar.Enum("FillDirection", {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
  // Set through SetForeground, so that a foreground given after Start has its track measured and
  // the value shown on it.
  bar.Property("foreground", &UIProgressBar::foreground, &UIProgressBar::SetForeground);
  bar.Property("thumb", [](const UIProgressBar& b) { return b.thumb.get(); },
               [](UIProgressBar& b, engine::GameObject* thumb) { b.thumb = engine::Ref<engine::GameObject>(thumb); });
  // A plain field, as is numberOfSteps: setting it redraws nothing, and the next change of value
  // uses it.
  bar.Field("fillDirection", &UIProgressBar::fillDirection);
  bar.Field("numberOfSteps", &UIProgressBar::numberOfSteps);
  bar.Field("onChange", &UIProgressBar::onChange);
  bar.Property("value", &UIProgressBar::value, &UIProgressBar::SetValue);
}

}  // namespace uikit
