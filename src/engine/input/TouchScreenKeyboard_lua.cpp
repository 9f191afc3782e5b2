// Describes TouchScreenKeyboard to the class registry, for scripts.
#include "engine/input/TouchScreenKeyboard.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {

// The properties are read-only here; scripts change the keyboard through Open and Close.
void RegisterTouchScreenKeyboard(ClassRegistry& registry) {
  auto& k = registry.Class<TouchScreenKeyboard>("TouchScreenKeyboard", "Engine");
  k.StaticProperty("isSupported", &TouchScreenKeyboard::isSupported);
  k.StaticProperty("visible", &TouchScreenKeyboard::visible);
  // A field rather than a property: the function returns a reference to the stored listener, which
  // scripts can assign.
  k.StaticField("onVisibilityChanged", &TouchScreenKeyboard::onVisibilityChanged);
  k.Static("Open", &TouchScreenKeyboard::Open);
  k.Static("Close", &TouchScreenKeyboard::Close);
}

}  // namespace engine
