#pragma once
// A texture that collects glyph images as they are first needed: shelves
// of rows packed from the bottom up, white with the glyph's coverage as
// alpha, so the UI shader's texture-times-colour tints them. Full, it
// doubles (width and height in turn) up to a largest side and keeps every
// glyph at its pixel place; only their texture coordinates change, which
// `generation()` tells. The device copy is sent again only after a glyph
// was added.
#include <cstdint>
#include <vector>

#include "engine/core/RenderMath.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Texture.h"

namespace uikit {

class GlyphAtlas : public engine::Texture {
 public:
  // A pixel rectangle, x and y from the lower left.
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };

  explicit GlyphAtlas(int side = 256, int largestSide = 4096);

  // Places a `width` x `height` coverage image (rows from the top, `pitch`
  // bytes apart); false when it does not fit even at the largest size.
  bool Add(int width, int height, const std::uint8_t* coverage, int pitch, Rect& placed);

  // A texture coordinate of a pixel position.
  engine::Vector2 UV(float x, float y) const { return {x / width_, y / height_}; }
  // The centre of a fully covered block kept for lines.
  engine::Vector2 SolidUV() const { return UV(kSolid / 2.0f, kSolid / 2.0f); }

  int generation() const { return generation_; }
  // RGBA, bottom row first.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

  engine::TextureId DeviceTexture(engine::GraphicsDevice& device) override;

 private:
  struct Shelf {
    int y, height, used;
  };
  static constexpr int kPadding = 1;  // between glyphs, so bilinear sampling does not bleed
  static constexpr int kSolid = 4;

  bool Find(int width, int height, Rect& placed);
  void Grow();

  int largestSide_;
  std::vector<std::uint8_t> pixels_;  // RGBA, bottom row first, as devices take them
  std::vector<Shelf> shelves_;
  int generation_ = 0;
  bool changed_ = true;
  int uploadedWidth_ = 0, uploadedHeight_ = 0;
  engine::DeviceResource deviceTexture_{engine::ResourceKind::Texture};
};

}  // namespace uikit
