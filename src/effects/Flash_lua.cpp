// Describes Flash to the class registry, for scripts and content.
#include "effects/Flash.h"
#include "engine/reflect/ClassRegistry.h"

namespace Holmfast {

void RegisterFlash(engine::ClassRegistry& registry) {
  auto& flash = registry.Class<Flash, engine::Component>("Flash", "Holmfast");
  flash.Field("an", &Flash::an);
  flash.Field("aName", &Flash::aName);
  flash.Field("bloom", &Flash::bloom);
  // Animated by the flash's clip.
  flash.Field("threshold", &Flash::threshold);
}

}  // namespace Holmfast
