// Runs the descriptions of src/engine/audio's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "engine/audio/Classes.h"

namespace engine {

void RegisterAudioClip(ClassRegistry& registry);
void RegisterAudioSource(ClassRegistry& registry);

void RegisterAudioClasses(ClassRegistry& registry) {
  RegisterAudioClip(registry);
  RegisterAudioSource(registry);
}

}  // namespace engine
