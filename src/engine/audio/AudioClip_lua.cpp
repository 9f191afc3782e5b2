// Describes AudioClip to the class registry, for scripts and content.
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {

void RegisterAudioClip(ClassRegistry& registry) {
  auto& c = registry.Class<AudioClip>("AudioClip", "Engine");
  // A silent clip of that many sample frames, for scripts that make their own sounds.
  c.Static("Create", [](const std::string& name, int lengthSamples, int channels, int frequency) {
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(std::max(lengthSamples, 0)) * std::clamp(channels, 1, 2));
    return std::make_shared<AudioClip>(name, std::clamp(channels, 1, 2), std::max(frequency, 1), std::move(pcm));
  });
  c.Field("name", &AudioClip::name);
  c.Property("length", &AudioClip::length);
  c.Property("samples", &AudioClip::samples);
  c.Property("channels", &AudioClip::channels);
  c.Property("frequency", &AudioClip::frequency);
}

}  // namespace engine
