// Describes GUISkin to the class registry, for scripts and content.
#include "engine/gui/GUISkin.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {

void RegisterGUISkin(ClassRegistry& registry) {
  auto& c = registry.Class<GUISkin>("GUISkin", "Engine");
  c.Constructor<>();
  c.Field("window", &GUISkin::window);
  c.Field("text", &GUISkin::text);
  c.Field("button", &GUISkin::button);
  c.Field("buttonHovered", &GUISkin::buttonHovered);
  c.Field("buttonActive", &GUISkin::buttonActive);
  c.Field("field", &GUISkin::field);
}

}  // namespace engine
