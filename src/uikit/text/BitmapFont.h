#pragma once
// A font drawn beforehand: a texture and a JSON glyph table (docs/ui-text.md
// has the format). Printed at another size than its own, every measure
// scales. Expressions (pictures inside text) are usually squares of such a
// texture.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Texture2D.h"
#include "uikit/text/Font.h"

namespace uikit {

class BitmapFont : public Font {
 public:
  // Nothing, with `error` set, for a table that is not in the format.
  static std::shared_ptr<BitmapFont> FromTable(const std::string& json, std::shared_ptr<engine::Texture2D> texture,
                                               std::string& error);

  void Shape(std::u32string_view text, int size, bool bold, std::vector<ShapedGlyph>& out) override;
  bool Glyph(std::uint32_t glyph, int size, bool bold, GlyphQuad& out) override;
  float Ascent(int size) const override { return ascent_ * Scale(size); }
  bool SolidTexel(engine::Vector2& uv) override;
  engine::Texture* texture() override { return texture_.get(); }

  int size() const { return size_; }

 private:
  struct Entry {
    int x, y, width, height;  // in the image, from its top left
    int offsetX, offsetY;     // from the pen and the line's top to the glyph's top left
    int advance;
  };

  float Scale(int size) const { return static_cast<float>(size) / size_; }

  std::shared_ptr<engine::Texture2D> texture_;
  int size_ = 1, ascent_ = 0;
  bool hasSolid_ = false;
  int solidX_ = 0, solidY_ = 0;
  std::unordered_map<std::uint32_t, Entry> glyphs_;
  std::unordered_map<std::uint64_t, int> kerning_;
};

}  // namespace uikit
