#include "engine/video/VideoTexture_lua.h"

#include "engine/reflect/ClassRegistry.h"
#include "engine/video/VideoTexture.h"

namespace engine {

void RegisterVideoTexture(ClassRegistry& registry) { registry.Class<VideoTexture, Texture>("VideoTexture", "Engine"); }

}  // namespace engine
