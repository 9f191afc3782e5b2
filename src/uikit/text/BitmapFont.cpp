#include "uikit/text/BitmapFont.h"

#include <nlohmann/json.hpp>

namespace uikit {
namespace {

std::uint64_t PairKey(std::uint32_t first, std::uint32_t second) {
  return (static_cast<std::uint64_t>(first) << 32) | second;
}

}  // namespace

std::shared_ptr<BitmapFont> BitmapFont::FromTable(const std::string& json, std::shared_ptr<engine::Texture2D> texture,
                                                  std::string& error) {
  if (!texture) {
    error = "a bitmap font needs its texture";
    return nullptr;
  }
  auto font = std::make_shared<BitmapFont>();
  font->texture_ = std::move(texture);
  try {
    const auto table = nlohmann::json::parse(json);
    font->size_ = table.at("size").get<int>();
    font->ascent_ = table.at("ascent").get<int>();
    if (font->size_ <= 0) {
      error = "size must be positive";
      return nullptr;
    }
    font->name = table.value("name", "");
    for (const auto& g : table.at("glyphs")) {
      Entry e{g.at("x").get<int>(),       g.at("y").get<int>(),       g.at("width").get<int>(),
              g.at("height").get<int>(),  g.value("offsetX", 0),      g.value("offsetY", 0),
              g.at("advance").get<int>()};
      font->glyphs_[g.at("code").get<std::uint32_t>()] = e;
    }
    if (table.contains("kerning"))
      for (const auto& k : table.at("kerning"))
        font->kerning_[PairKey(k.at(0).get<std::uint32_t>(), k.at(1).get<std::uint32_t>())] = k.at(2).get<int>();
    if (table.contains("solid")) {
      font->hasSolid_ = true;
      font->solidX_ = table["solid"].at("x").get<int>();
      font->solidY_ = table["solid"].at("y").get<int>();
    }
  } catch (const nlohmann::json::exception& e) {
    error = std::string("not a bitmap font table: ") + e.what();
    return nullptr;
  }
  return font;
}

void BitmapFont::Shape(std::u32string_view text, int size, bool /*bold*/, std::vector<ShapedGlyph>& out) {
  const float scale = Scale(size);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint32_t code = text[i];
    auto it = glyphs_.find(code);
    float advance = it == glyphs_.end() ? 0.0f : it->second.advance * scale;
    if (i + 1 < text.size())
      if (auto k = kerning_.find(PairKey(code, text[i + 1])); k != kerning_.end()) advance += k->second * scale;
    out.push_back({code, static_cast<std::uint32_t>(i), advance, 0, 0});
  }
}

bool BitmapFont::Glyph(std::uint32_t glyph, int size, bool bold, GlyphQuad& out) {
  auto it = glyphs_.find(glyph);
  if (it == glyphs_.end() || it->second.width <= 0 || it->second.height <= 0) return false;
  const Entry& e = it->second;
  const float scale = Scale(size);
  out.x0 = e.offsetX * scale;
  out.x1 = out.x0 + e.width * scale;
  out.y1 = (ascent_ - e.offsetY) * scale;
  out.y0 = out.y1 - e.height * scale;
  const float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
  out.uv0 = {e.x / w, 1 - (e.y + e.height) / h};
  out.uv1 = {(e.x + e.width) / w, 1 - e.y / h};
  out.overstrike = bold;
  return true;
}

bool BitmapFont::SolidTexel(engine::Vector2& uv) {
  if (!hasSolid_) return false;
  const float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
  uv = {(solidX_ + 0.5f) / w, 1 - (solidY_ + 0.5f) / h};
  return true;
}

}  // namespace uikit
