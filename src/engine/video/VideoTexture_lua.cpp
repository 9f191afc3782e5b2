// Describes VideoTexture to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "engine/video/VideoTexture.h"

namespace engine {

void RegisterVideoTexture(ClassRegistry& registry) { registry.Class<VideoTexture, Texture>("VideoTexture", "Engine"); }

}  // namespace engine
