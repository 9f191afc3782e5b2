/*
 * Packs glyph coverage images into one RGBA texture and keeps the device's copy in step. Adding an
 * image looks for shelf space, doubles the texture until there is some or the limit is reached,
 * then writes the coverage into alpha alone. Growth and new glyphs both set a flag that makes the
 * next request for the device texture send the pixels again.
 */
#include "uikit/text/GlyphAtlas.h"

#include <algorithm>
#include <cstring>

namespace uikit {

GlyphAtlas::GlyphAtlas(int side, int largestSide)
    : engine::Texture(side, side), largestSide_(std::max(side, largestSide)) {
  // Transparent white: edges filtered against empty texels keep their colour.
  pixels_.resize(static_cast<std::size_t>(side) * side * 4);
  for (std::size_t i = 0; i < pixels_.size(); i += 4) std::memset(&pixels_[i], 255, 3);
  for (int y = 0; y < kSolid; ++y)
    for (int x = 0; x < kSolid; ++x) pixels_[(static_cast<std::size_t>(y) * side + x) * 4 + 3] = 255;
  shelves_.push_back({0, kSolid + kPadding, kSolid + kPadding});
}

// A shelf 17 high takes padded heights from 12 to 17: 11 * 4 falls short of 17 * 3 - 4 = 47. An
// image no shelf takes opens a new one above the last.
bool GlyphAtlas::Find(int width, int height, Rect& placed) {
  const int w = width + kPadding, h = height + kPadding;
  // The lowest shelf that takes it without wasting much of its height.
  for (Shelf& shelf : shelves_)
    if (h <= shelf.height && h * 4 >= shelf.height * 3 - 4 && shelf.used + w <= width_) {
      placed = {shelf.used, shelf.y, width, height};
      shelf.used += w;
      return true;
    }
  const int top = shelves_.back().y + shelves_.back().height;
  if (top + h > height_ || w > width_) return false;
  shelves_.push_back({top, h, w});
  placed = {0, top, width, height};
  return true;
}

// A 256 square becomes 512 x 256, then 512 x 512. Rows are copied one by one because a wider
// texture moves where each starts in the buffer.
void GlyphAtlas::Grow() {
  const int newWidth = width_ <= height_ ? width_ * 2 : width_;
  const int newHeight = width_ <= height_ ? height_ : height_ * 2;
  std::vector<std::uint8_t> grown(static_cast<std::size_t>(newWidth) * newHeight * 4);
  for (std::size_t i = 0; i < grown.size(); i += 4) std::memset(&grown[i], 255, 3);
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  for (int y = 0; y < height_; ++y)
    std::memcpy(&grown[static_cast<std::size_t>(y) * newWidth * 4], &pixels_[y * row], row);
  pixels_ = std::move(grown);
  width_ = newWidth;
  height_ = newHeight;
  ++generation_;
  changed_ = true;
}

bool GlyphAtlas::Add(int width, int height, const std::uint8_t* coverage, int pitch, Rect& placed) {
  if (width <= 0 || height <= 0) return false;
  while (!Find(width, height, placed)) {
    if (width_ >= largestSide_ && height_ >= largestSide_) return false;
    Grow();
  }
  for (int r = 0; r < height; ++r) {
    // Coverage begins with its top row, the buffer with its bottom one: row 0 of an image 10 high
    // at y 5 lands in row 14.
    const int y = placed.y + height - 1 - r;
    std::uint8_t* out = &pixels_[(static_cast<std::size_t>(y) * width_ + placed.x) * 4];
    for (int x = 0; x < width; ++x) out[x * 4 + 3] = coverage[r * pitch + x];
  }
  changed_ = true;
  return true;
}

engine::TextureId GlyphAtlas::DeviceTexture(engine::GraphicsDevice& device) {
  engine::TextureId id = deviceTexture_.On(device);
  if (id && !changed_) return id;
  if (id && uploadedWidth_ == width_ && uploadedHeight_ == height_) {
    device.UpdateTexture(id, pixels_);
  } else {
    deviceTexture_.Set(device, device.CreateTexture(width_, height_, pixels_, filterMode, wrapMode));
    uploadedWidth_ = width_;
    uploadedHeight_ = height_;
  }
  changed_ = false;
  return deviceTexture_.On(device);
}

}  // namespace uikit
