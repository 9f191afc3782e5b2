#pragma once
// What the text printer needs of a font: shaping a run of characters into
// positioned glyphs, the quad and texture rectangle of each glyph, where
// the baseline sits in a line, and the texture the quads sample. Two kinds
// exist: FontFace (an outline font through FreeType, shaped by HarfBuzz,
// its glyphs rendered into a GlyphAtlas on demand) and BitmapFont (a glyph
// table over a texture made beforehand).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/RenderMath.h"
#include "engine/reflect/Object.h"

namespace engine {
class Texture;
}

namespace uikit {

// One glyph of a shaped run, in pixels at the size asked.
struct ShapedGlyph {
  std::uint32_t glyph = 0;    // the font's glyph id
  std::uint32_t cluster = 0;  // index of the first character of the run it comes from
  float advance = 0;          // how far the pen moves after it
  float offsetX = 0, offsetY = 0;
};

// A glyph's quad relative to the pen on the baseline (y up), and the
// rectangle of the texture it shows: uv0 lower left, uv1 upper right.
struct GlyphQuad {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  engine::Vector2 uv0, uv1;
  // A font without outlines cannot embolden a glyph: the printer draws it
  // a second time, a pixel to the right.
  bool overstrike = false;
};

class Font : public engine::Object {
 public:
  std::string name;

  // Appends the glyphs of `text`, one run of one style, in visual order.
  virtual void Shape(std::u32string_view text, int size, bool bold, std::vector<ShapedGlyph>& out) = 0;
  // The quad of `glyph` at `size`; false when it draws nothing (a space,
  // a missing glyph, a full atlas).
  virtual bool Glyph(std::uint32_t glyph, int size, bool bold, GlyphQuad& out) = 0;
  // The baseline's distance below the top of a line `size` pixels high.
  virtual float Ascent(int size) const = 0;
  // A texel of full coverage, for underlines and strikethrough; false when
  // the font has none.
  virtual bool SolidTexel(engine::Vector2& uv) = 0;
  virtual engine::Texture* texture() = 0;
  // Changes whenever glyph quads handed out earlier no longer hold (the
  // texture grew): what was printed with them must be printed again.
  virtual int generation() const { return 0; }
};

}  // namespace uikit
