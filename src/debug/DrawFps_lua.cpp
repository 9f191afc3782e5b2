// Describes DrawFps to the class registry, for scripts and content.
#include "debug/DrawFps.h"
#include "engine/reflect/ClassRegistry.h"

namespace Holmfast {

void RegisterDrawFps(engine::ClassRegistry& registry) {
  auto& fps = registry.Class<DrawFps, engine::Component>("DrawFps", "Holmfast");
  fps.Field("updateInterval", &DrawFps::updateInterval);
  fps.Field("showFps", &DrawFps::showFps);
  fps.StaticProperty("instance", [] { return DrawFps::instance().get(); });
  fps.StaticProperty("curFps", &DrawFps::curFps);
}

}  // namespace Holmfast
