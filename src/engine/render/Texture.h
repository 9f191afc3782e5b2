#pragma once
// What materials sample: an image with a size, a filter and a wrap mode,
// which makes its device texture when first drawn.
#include "engine/reflect/Object.h"
#include "engine/render/GraphicsDevice.h"

namespace engine {

class Texture : public Object {
 public:
  int width() const { return width_; }
  int height() const { return height_; }

  FilterMode filterMode = FilterMode::Bilinear;
  WrapMode wrapMode = WrapMode::Clamp;

  // The texture on `device`, made (and filled) on first use.
  virtual TextureId DeviceTexture(GraphicsDevice& device) = 0;

 protected:
  Texture(int width, int height) : width_(width), height_(height) {}
  int width_, height_;
};

}  // namespace engine
