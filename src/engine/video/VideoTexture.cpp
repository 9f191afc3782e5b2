/*
 * Holds a video's current pixels and passes them to the graphics device only when it is asked for
 * a texture, so several swaps between two draws cost one upload.
 */
#include "engine/video/VideoTexture.h"

namespace engine {

VideoTexture::VideoTexture(int width, int height)
    : Texture(width, height), pixels_(static_cast<std::size_t>(width) * height * 4) {}

void VideoTexture::Swap(VideoFrame& frame) {
  if (frame.width != width_ || frame.height != height_) return;  // a stream changing size mid-way is not drawn
  pixels_.swap(frame.rgba);
  changed_ = true;
}

TextureId VideoTexture::DeviceTexture(GraphicsDevice& device) {
  if (TextureId id = deviceTexture_.On(device)) {
    if (changed_) device.UpdateTexture(id, pixels_);
    changed_ = false;
    return id;
  }
  // Creation already sends the current pixels, so no update is left pending.
  deviceTexture_.Set(device, device.CreateTexture(width_, height_, pixels_, filterMode, wrapMode));
  changed_ = false;
  return deviceTexture_.On(device);
}

}  // namespace engine
