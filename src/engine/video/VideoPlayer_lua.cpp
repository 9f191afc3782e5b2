// Describes VideoPlayer to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "engine/video/VideoPlayer.h"

namespace engine {

// The source and material are bound as fields, while the playback state is bound through const
// getters only. The three handler lists are not registered here.
void RegisterVideoPlayer(ClassRegistry& registry) {
  auto& c = registry.Class<VideoPlayer>("VideoPlayer", "Engine").Base<Component>();
  c.Field("url", &VideoPlayer::url);
  c.Field("targetMaterial", &VideoPlayer::targetMaterial);
  c.Method("Play", &VideoPlayer::Play);
  c.Method("Pause", &VideoPlayer::Pause);
  c.Method("Stop", &VideoPlayer::Stop);
  c.Property("isPlaying", &VideoPlayer::isPlaying);
  c.Property("isPaused", &VideoPlayer::isPaused);
  c.Property("isPrepared", &VideoPlayer::isPrepared);
  c.Property("time", &VideoPlayer::time);
  c.Property("length", &VideoPlayer::length);
  // Cast to the base Texture, sharing ownership with the player; a null pointer stays null.
  c.Property("texture", [](const VideoPlayer& player) { return std::static_pointer_cast<Texture>(player.texture()); });
}

}  // namespace engine
