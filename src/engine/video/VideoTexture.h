#pragma once
// The picture of a playing video: replaced frame by frame on the main
// thread, sent to the device when it is next drawn after a change.
#include <cstdint>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/video/VideoDecoder.h"

namespace engine {

class VideoTexture : public Texture {
 public:
  VideoTexture(int width, int height);
  // Takes the frame's pixels, leaving `frame` with the previous ones so its
  // buffer is reused for the next decoded frame.
  void Swap(VideoFrame& frame);
  // RGBA, rows from the bottom.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  TextureId DeviceTexture(GraphicsDevice& device) override;

 private:
  std::vector<std::uint8_t> pixels_;
  DeviceResource deviceTexture_{ResourceKind::Texture};
  bool changed_ = false;
};

}  // namespace engine
