/*
 * Turns encoded image bytes into RGBA pixels and back, and puts those pixels on a device. The
 * encoders read the stored rows as they are, while DeviceTexture uploads a flipped copy and keeps
 * its id for later calls. ReplacePixels drops that id, which is what makes the next draw upload
 * again.
 */
#include "engine/render/Texture2D.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

// The writers may hand over their output in several pieces, so each piece is added at the end.
void AppendTo(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  auto* bytes = static_cast<std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::shared_ptr<Texture2D> Texture2D::Decode(std::span<const std::uint8_t> bytes, std::string& error) {
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
  if (!pixels) {
    error = std::string("not an image: ") + stbi_failure_reason();
    return nullptr;
  }
  // Four channels were asked for whatever the file holds, so a 2x3 image gives 24 bytes here.
  // Widening before the multiplication keeps large sizes from overflowing int.
  std::vector<std::uint8_t> rgba(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return std::make_shared<Texture2D>(width, height, std::move(rgba));
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
  std::vector<std::uint8_t> out;
  stbi_write_png_to_func(AppendTo, &out, width_, height_, 4, pixels_.data(), width_ * 4);
  return out;
}

std::vector<std::uint8_t> Texture2D::EncodeToJPG(int quality) const {
  std::vector<std::uint8_t> out;
  stbi_write_jpg_to_func(AppendTo, &out, width_, height_, 4, pixels_.data(), std::clamp(quality, 1, 100));
  return out;
}

// `other` gives up its pixels but keeps its size, so it must not be drawn or encoded afterwards.
void Texture2D::ReplacePixels(Texture2D& other) {
  width_ = other.width_;
  height_ = other.height_;
  pixels_ = std::move(other.pixels_);
  deviceTexture_.Reset();
}

TextureId Texture2D::DeviceTexture(GraphicsDevice& device) {
  if (TextureId id = deviceTexture_.On(device)) return id;
  // Devices take rows bottom first, so that texture coordinate (0, 0) is the
  // image's lower left corner, as it is for what is drawn into a render texture.
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  // With height 3, row 0 is copied to row 2, row 1 stays and row 2 goes to row 0.
  std::vector<std::uint8_t> flipped(pixels_.size());
  for (int y = 0; y < height_; ++y)
    std::memcpy(flipped.data() + (height_ - 1 - y) * row, pixels_.data() + y * row, row);
  deviceTexture_.Set(device, device.CreateTexture(width_, height_, flipped, filterMode, wrapMode));
  return deviceTexture_.On(device);
}

}  // namespace engine
