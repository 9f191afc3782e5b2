#pragma once
// An outline font (TrueType, OpenType) read through FreeType and shaped
// with HarfBuzz (kerning, ligatures, marks). Glyphs are rendered at the
// pixel size asked, the first time they are asked for, into the font's
// GlyphAtlas; bold is the outline emboldened by a sixteenth of the size.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "uikit/text/Font.h"
#include "uikit/text/GlyphAtlas.h"

namespace uikit {

class FontFace : public Font {
 public:
  // Nothing, with `error` set, for bytes FreeType cannot read as a font.
  static std::shared_ptr<FontFace> FromBytes(std::span<const std::uint8_t> bytes, std::string& error);
  static std::shared_ptr<FontFace> FromFile(const std::filesystem::path& path, std::string& error);
  ~FontFace() override;

  void Shape(std::u32string_view text, int size, bool bold, std::vector<ShapedGlyph>& out) override;
  bool Glyph(std::uint32_t glyph, int size, bool bold, GlyphQuad& out) override;
  float Ascent(int size) const override;
  bool SolidTexel(engine::Vector2& uv) override;
  engine::Texture* texture() override { return &atlas_; }
  int generation() const override { return atlas_.generation(); }

  const GlyphAtlas& atlas() const { return atlas_; }

  struct Native;  // FreeType's and HarfBuzz's objects

 private:
  // A rendered glyph: where it lies in the atlas and where it sits at the pen.
  struct Cached {
    bool drawn = false;
    GlyphAtlas::Rect rect;
    int left = 0, top = 0;  // bitmap offset from the pen, y up
  };

  explicit FontFace(std::unique_ptr<Native> native);
  static std::shared_ptr<FontFace> FromNative(std::unique_ptr<Native> native, std::string& error);
  const Cached& Render(std::uint32_t glyph, int size, bool bold);

  std::unique_ptr<Native> native_;
  GlyphAtlas atlas_;
  std::unordered_map<std::uint64_t, Cached> cache_;
};

}  // namespace uikit
