#pragma once
// One video file, decoded with libavformat and libavcodec from its bytes in
// memory (so package entries and plain files read alike): the first video
// stream as RGBA frames, the first audio stream as 16-bit stereo samples.
// Not thread-safe: one thread uses a decoder at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct VideoFrame {
  double time = 0;  // seconds from the start of the video
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // rows from the bottom, as devices take them
};

class VideoDecoder {
 public:
  // Nothing, with `error` set, when the bytes hold no decodable video stream.
  static std::unique_ptr<VideoDecoder> Open(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                            std::string& error);
  // From now on no video opens (a run that draws nothing shows none): Open
  // fails, saying so, and FFmpeg's libraries are never loaded.
  static void Disable();
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  int width() const;
  int height() const;
  // Seconds, as the container says; 0 when it does not.
  double duration() const { return duration_; }

  enum class Result { Frame, End, Error };
  // The next frame into `frame` (its pixel buffer reused). End after the
  // last; Error, with `error` set, for damaged data or a file that ends
  // before its stated duration.
  Result Next(VideoFrame& frame, std::string& error);

  // The whole audio track, interleaved stereo at `frequency`; empty without
  // one. Reads the file a second time, so it does not disturb Next.
  std::vector<std::int16_t> DecodeAudio(int& frequency, std::string& error);

 private:
  struct Stream;
  VideoDecoder() = default;
  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
  std::unique_ptr<Stream> video_;
  double duration_ = 0;
};

}  // namespace engine
