#pragma once
// A sound: 16-bit PCM samples decoded from a WAV file (PCM, 8 or 16 bits)
// or an Ogg Vorbis stream (libvorbisfile), mono or stereo. The sound device
// receives the samples when the clip is first played.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/reflect/Object.h"

namespace engine {

// An Object, so that bundles hand it out as they do their other assets.
class AudioClip : public Object {
 public:
  AudioClip(std::string name, int channels, int frequency, std::vector<std::int16_t> samples);
  ~AudioClip() override;
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // Reads the kind from the bytes ("RIFF....WAVE" or "OggS"). A file that
  // cannot be read, or is found damaged on the way, gives nullptr and an
  // error line naming it.
  static std::shared_ptr<AudioClip> Decode(std::span<const std::uint8_t> bytes, std::string name);
  // The same without the error line: nullptr with `error` saying why.
  static std::shared_ptr<AudioClip> Decode(std::span<const std::uint8_t> bytes, std::string name, std::string& error);

  std::string name;
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Sample frames per channel.
  int samples() const { return static_cast<int>(pcm_.size() / channels_); }
  float length() const { return static_cast<float>(samples()) / frequency_; }
  // Interleaved by channel.
  const std::vector<std::int16_t>& pcm() const { return pcm_; }

  // The sound device's buffer, made on first use; 0 without a device.
  unsigned deviceBuffer() const;

 private:
  int channels_;
  int frequency_;
  std::vector<std::int16_t> pcm_;
  mutable unsigned buffer_ = 0;
};

}  // namespace engine
