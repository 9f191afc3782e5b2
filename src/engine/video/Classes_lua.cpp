// Runs the descriptions of src/engine/video's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "engine/video/Classes.h"

namespace engine {

void RegisterVideoTexture(ClassRegistry& registry);
void RegisterVideoPlayer(ClassRegistry& registry);

void RegisterVideoClasses(ClassRegistry& registry) {
  RegisterVideoTexture(registry);
  RegisterVideoPlayer(registry);
}

}  // namespace engine
