/*
 * Describes clips, sources, the listener and the roll-off modes to the class registry in one call.
 * Fields are bound by member pointer and properties by getter, while a clip's Create is a lambda
 * that cleans up its arguments before it builds the shared clip.
 */
#include "engine/audio/Audio_lua.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {

void RegisterAudio(ClassRegistry& registry) {
  auto& c = registry.Class<AudioClip>("AudioClip", "Engine");
  // A silent clip of that many sample frames, for scripts that make their own sounds.
  c.Static("Create", [](const std::string& name, int lengthSamples, int channels, int frequency) {
    // The length is raised to 0 before the cast, as a negative int would turn into a huge size_t.
    // The vector starts zeroed, which is the silence: 100 frames with channels 5, clamped to 2,
    // give 200 samples.
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(std::max(lengthSamples, 0)) * std::clamp(channels, 1, 2));
    // The channel clamp must match the one that sized the buffer, or the clip's channel count
    // would disagree with its samples.
    return std::make_shared<AudioClip>(name, std::clamp(channels, 1, 2), std::max(frequency, 1), std::move(pcm));
  });
  c.Field("name", &AudioClip::name);
  c.Property("length", &AudioClip::length);
  c.Property("samples", &AudioClip::samples);
  c.Property("channels", &AudioClip::channels);
  c.Property("frequency", &AudioClip::frequency);

  // The numbers repeat the enumerators' values in AudioSource.h and have to change with them.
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
  s.Property("isPlaying", &AudioSource::isPlaying);
  s.Property("time", &AudioSource::time);

  auto& l = registry.Class<AudioListener>("AudioListener", "Engine").Base<Component>();
  l.StaticProperty("volume", &AudioListener::volume, &AudioListener::SetVolume);
}

}  // namespace engine
