// Describes UIToggle to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "uikit/controls/UIToggle.h"

namespace uikit {

void RegisterUIToggle(engine::ClassRegistry& registry) {
  auto& toggle = registry.Class<UIToggle, engine::Component>("UIToggle");
  toggle.Field("group", &UIToggle::group);
  toggle.Field("startsActive", &UIToggle::startsActive);
  toggle.Field("optionCanBeNone", &UIToggle::optionCanBeNone);
  toggle.Field("checkmark", &UIToggle::checkmark);
  toggle.Field("duration", &UIToggle::duration);
  toggle.Field("onChange", &UIToggle::onChange);
  // After startsActive: a copy of a toggle that has not started sets the same value again.
  toggle.Property("value", &UIToggle::value, &UIToggle::SetValue);
  toggle.Static("GetActiveToggle", &UIToggle::GetActiveToggle);
}

}  // namespace uikit
