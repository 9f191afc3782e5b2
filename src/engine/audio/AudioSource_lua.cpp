// Describes AudioSource, AudioListener and AudioRolloffMode to the class registry, for scripts and content.
#include "engine/audio/AudioSource.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {

// Member pointers tie each script name to its C++ member. The customRolloff curve,
// CustomRolloffGain and deviceSource get no entry in this function.
void RegisterAudioSource(ClassRegistry& registry) {
  // These numbers are typed by hand and must stay equal to the enumerators' values in
  // AudioSource.h.
  registry.Enum<AudioRolloffMode>("AudioRolloffMode", "Engine", {{"Logarithmic", 0}, {"Linear", 1}, {"Custom", 2}});

  auto& s = registry.Class<AudioSource>("AudioSource", "Engine").Base<Component>();
  s.Field("clip", &AudioSource::clip);
  s.Field("volume", &AudioSource::volume);
  s.Field("pitch", &AudioSource::pitch);
  s.Field("loop", &AudioSource::loop);
  s.Field("mute", &AudioSource::mute);
  s.Field("playOnAwake", &AudioSource::playOnAwake);
  s.Field("spatialBlend", &AudioSource::spatialBlend);
  s.Field("rolloffMode", &AudioSource::rolloffMode);
  s.Field("minDistance", &AudioSource::minDistance);
  s.Field("maxDistance", &AudioSource::maxDistance);
  s.Method("Play", &AudioSource::Play);
  s.Method("Stop", &AudioSource::Stop);
  s.Method("Pause", &AudioSource::Pause);
  s.Method("UnPause", &AudioSource::UnPause);
  // isPlaying and time are registered with a getter alone. A paused source reports isPlaying as
  // false, since the getter compares with State::Playing.
  s.Property("isPlaying", &AudioSource::isPlaying);
  s.Property("time", &AudioSource::time);

  auto& l = registry.Class<AudioListener>("AudioListener", "Engine").Base<Component>();
  // Both accessors are static, so the volume belongs to the listener class and not to one listener
  // object.
  l.StaticProperty("volume", &AudioListener::volume, &AudioListener::SetVolume);
}

}  // namespace engine
