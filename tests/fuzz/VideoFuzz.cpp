// A video file (engine::VideoDecoder over libavformat and libavcodec) as the
// player uses one: opened from its bytes, a few pictures decoded, then the
// whole sound. A picture fills its size in RGBA at a finite time; every
// refusal and failure says why.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/video/VideoDecoder.h"

namespace {

using engine::VideoDecoder;

// Enough to pass the first key frame and a few that build on it.
constexpr int kPictures = 6;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
  std::string error;
  auto decoder = VideoDecoder::Open(bytes, error);
  if (!decoder) {
    fuzz::Check(!error.empty(), "a refused video says why");
    return 0;
  }
  fuzz::Check(std::isfinite(decoder->duration()) && decoder->duration() >= 0, "a video's length is a finite time");
  engine::VideoFrame frame;
  for (int i = 0; i < kPictures; ++i) {
    const auto result = decoder->Next(frame, error);
    if (result == VideoDecoder::Result::Error) fuzz::Check(!error.empty(), "a failed picture says why");
    if (result != VideoDecoder::Result::Frame) break;
    fuzz::Check(frame.width > 0 && frame.height > 0, "a picture has a size");
    fuzz::Check(frame.rgba.size() == static_cast<std::size_t>(frame.width) * frame.height * 4,
                "a picture fills its size in RGBA");
    fuzz::Check(std::isfinite(frame.time), "a picture has a finite time");
  }
  int frequency = 0;
  error.clear();
  const std::vector<std::int16_t> sound = decoder->DecodeAudio(frequency, error);
  fuzz::Check(sound.size() % 2 == 0, "the sound is whole stereo samples");
  fuzz::Check(sound.empty() || frequency > 0, "sound has a frequency");
  return 0;
}
