/*
 * Builds a font from a JSON table and a texture, then answers layout and drawing from it.
 * FromTable returns either a fully read font or nullptr with an error, so the other methods can
 * count on a texture. Shape turns text into codes and advances, and Glyph turns such a code into a
 * quad with texture coordinates; both scale the table's whole numbers to the asked size. The
 * reading helpers throw TableError, which FromTable catches.
 */
#include "uikit/text/BitmapFont.h"

#include <nlohmann/json.hpp>

#include <optional>

#include "engine/reflect/CheckedNumber.h"

namespace uikit {
namespace {

using Json = nlohmann::json;

// The first code fills the upper 32 bits, so order counts and no two pairs share a key: (1, 2)
// gives 4294967298 and (2, 1) gives 8589934593.
std::uint64_t PairKey(std::uint32_t first, std::uint32_t second) {
  return (static_cast<std::uint64_t>(first) << 32) | second;
}

// A refused table: the place in it, and what is wrong there.
struct TableError {
  std::string what;
};

template <class T>
T NumberAt(const Json& value, const std::string& where) {
  try {
    return engine::JsonNumber<T>(value);
  } catch (const engine::NumberError& e) {
    // Adds the place to the message and leaves FromTable a single type to catch.
    throw TableError{where + ": " + e.what()};
  }
}

// The member `key` of the object `j` (at `where`): required unless `otherwise` is given.
template <class T>
T Member(const Json& j, const char* key, const std::string& where, std::optional<T> otherwise = std::nullopt) {
  // An empty `where` stands for the table itself, giving "size"; a member of the third glyph reads
  // "glyphs[2].x".
  const std::string at = where.empty() ? key : where + "." + key;
  // Reading size first in FromTable thereby refuses a table that is no object, which List does not
  // test for.
  if (!j.is_object()) throw TableError{(where.empty() ? "the table" : where) + ": an object expected"};
  const auto it = j.find(key);
  if (it == j.end()) {
    // Covers only a missing member; one that is present but not a fitting number still fails.
    if (otherwise) return *otherwise;
    throw TableError{at + ": missing"};
  }
  return NumberAt<T>(*it, at);
}

const Json& List(const Json& j, const char* key) {
  // Static because a reference to it is returned.
  static const Json empty = Json::array();
  const auto it = j.find(key);
  if (it == j.end()) return empty;
  if (!it->is_array()) throw TableError{std::string(key) + ": an array expected"};
  return *it;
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
  // With exceptions turned off, text that cannot be parsed comes back as a discarded value.
  const Json table = Json::parse(json, nullptr, false);
  if (table.is_discarded()) {
    error = "not a bitmap font table: not JSON";
    return nullptr;
  }
  try {
    font->size_ = Member<int>(table, "size", "");
    font->ascent_ = Member<int>(table, "ascent", "");
    if (font->size_ <= 0) {
      error = "size must be positive";
      return nullptr;
    }
    if (const auto name = table.find("name"); name != table.end()) {
      if (!name->is_string()) throw TableError{"name: a string expected"};
      font->name = name->get<std::string>();
    }
    // List takes a missing list as empty, which suits kerning; glyphs must be present, though an
    // empty array passes.
    if (!table.contains("glyphs")) throw TableError{"glyphs: missing"};
    const Json& glyphs = List(table, "glyphs");
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      const std::string at = "glyphs[" + std::to_string(i) + "]";
      const Json& g = glyphs[i];
      // Braces evaluate from left to right, so the error names the first bad member. Only the
      // offsets may be left out.
      Entry e{Member<int>(g, "x", at),           Member<int>(g, "y", at),           Member<int>(g, "width", at),
              Member<int>(g, "height", at),      Member<int>(g, "offsetX", at, 0), Member<int>(g, "offsetY", at, 0),
              Member<int>(g, "advance", at)};
      // A code listed twice keeps its last entry, as does a kerning pair below.
      font->glyphs_[Member<std::uint32_t>(g, "code", at)] = e;
    }
    const Json& kerning = List(table, "kerning");
    for (std::size_t i = 0; i < kerning.size(); ++i) {
      const std::string at = "kerning[" + std::to_string(i) + "]";
      const Json& k = kerning[i];
      if (!k.is_array() || k.size() != 3) throw TableError{at + ": [first, second, amount] expected"};
      font->kerning_[PairKey(NumberAt<std::uint32_t>(k[0], at + "[0]"), NumberAt<std::uint32_t>(k[1], at + "[1]"))] =
          NumberAt<int>(k[2], at + "[2]");
    }
    if (const auto solid = table.find("solid"); solid != table.end()) {
      font->hasSolid_ = true;
      font->solidX_ = Member<int>(*solid, "x", "solid");
      font->solidY_ = Member<int>(*solid, "y", "solid");
    }
  } catch (const TableError& e) {
    error = "not a bitmap font table: " + e.what;
    return nullptr;
  }
  return font;
}

void BitmapFont::Shape(std::u32string_view text, int size, bool /*bold*/, std::vector<ShapedGlyph>& out) {
  const float scale = Scale(size);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint32_t code = text[i];
    auto it = glyphs_.find(code);
    // An unknown character still gets an entry, with no width of its own, so there is one for each
    // character of the text.
    float advance = it == glyphs_.end() ? 0.0f : it->second.advance * scale;
    // Kerning with the next character goes into this one's advance: 10 with an amount of -2 at
    // scale 2 gives 16. The last character has none.
    if (i + 1 < text.size())
      if (auto k = kerning_.find(PairKey(code, text[i + 1])); k != kerning_.end()) advance += k->second * scale;
    out.push_back({code, static_cast<std::uint32_t>(i), advance, 0, 0});
  }
}

bool BitmapFont::Glyph(std::uint32_t glyph, int size, bool bold, GlyphQuad& out) {
  auto it = glyphs_.find(glyph);
  // A glyph without area, such as a space, has nothing to draw, yet Shape still counts its
  // advance.
  if (it == glyphs_.end() || it->second.width <= 0 || it->second.height <= 0) return false;
  const Entry& e = it->second;
  const float scale = Scale(size);
  // In floats: sums of a table's whole numbers may pass the int range.
  const float x = static_cast<float>(e.x), y = static_cast<float>(e.y);
  const float width = static_cast<float>(e.width), height = static_cast<float>(e.height);
  out.x0 = e.offsetX * scale;
  out.x1 = out.x0 + width * scale;
  // offsetY runs down from the ascent while y runs up: at scale 1, ascent 20, offsetY 5 and height
  // 12 give y1 = 15 and y0 = 3.
  out.y1 = (static_cast<float>(ascent_) - static_cast<float>(e.offsetY)) * scale;
  out.y0 = out.y1 - height * scale;
  const float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
  // The table counts y from the texture's top and v runs from the bottom. In a texture 100 high, y
  // 10 and height 20 give v from 0.7 to 0.9.
  out.uv0 = {x / w, 1 - (y + height) / h};
  out.uv1 = {(x + width) / w, 1 - y / h};
  // Bold alters no measure here and is only handed on to the caller.
  out.overstrike = bold;
  return true;
}

bool BitmapFont::SolidTexel(engine::Vector2& uv) {
  if (!hasSolid_) return false;
  const float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
  // The half aims at the texel's centre, away from its neighbours: column 1 of 4 gives 0.375.
  uv = {(solidX_ + 0.5f) / w, 1 - (solidY_ + 0.5f) / h};
  return true;
}

}  // namespace uikit
