// Describes UtilScreen to the class registry, for scripts.
#include "engine/reflect/ClassRegistry.h"
#include "host/UtilPlatform.h"
#include "host/UtilScreen.h"

namespace Holmfast {

void RegisterUtilScreen(engine::ClassRegistry& registry) {
  auto& c = registry.Class<UtilClass>("Util", "Holmfast");
  c.Static("FixScreen", &Util::FixScreen);
}

}  // namespace Holmfast
