// Bitmap-font tables (uikit::BitmapFont::FromTable): any text gives a font or
// nothing with the place of the fault; a font read shapes and draws every
// glyph of its table (and a few it lacks) into finite quads.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "uikit/text/BitmapFont.h"

namespace {
bool Finite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto texture = std::make_shared<engine::Texture2D>(4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 255));
  const std::string table(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto font = uikit::BitmapFont::FromTable(table, texture, error);
  if (!font) {
    fuzz::Check(!error.empty(), "a refused table says why");
    return 0;
  }
  // The code points the table could name: every byte of it, read as one.
  std::u32string text;
  for (std::size_t i = 0; i < size && i < 64; ++i) text.push_back(data[i]);
  text += U"0a\u4e2d";
  for (int size : {1, font->size(), 97}) {
    std::vector<uikit::ShapedGlyph> shaped;
    font->Shape(text, size, false, shaped);
    fuzz::Check(shaped.size() == text.size(), "every character is shaped");
    for (const auto& glyph : shaped) {
      uikit::GlyphQuad quad;
      if (font->Glyph(glyph.glyph, size, true, quad))
        fuzz::Check(Finite(quad.x0, quad.y0) && Finite(quad.x1, quad.y1) && Finite(quad.uv0.x, quad.uv0.y) &&
                        Finite(quad.uv1.x, quad.uv1.y),
                    "a glyph's quad is finite");
    }
    fuzz::Check(std::isfinite(font->Ascent(size)), "the ascent is finite");
  }
  engine::Vector2 uv;
  if (font->SolidTexel(uv)) fuzz::Check(Finite(uv.x, uv.y), "the solid texel is finite");
  return 0;
}
