// The sprite table of an atlas (uikit::UIAtlas::ParseSpriteTable): every
// sprite read holds the numbers its table gives, and a table written by the
// atlas packer from what was read reads back to the same sprites.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "tools/pack/UIAtlasPacker.h"
#include "uikit/UIAtlas.h"

namespace {

using uikit::UIAtlas;
using uikit::UISpriteData;

// Whether `value` is the member `key` of `sprite` (0 when it has none).
bool Gives(const nlohmann::json& sprite, const char* key, int value) {
  // A member the table leaves out has to have been read as 0.
  if (!sprite.contains(key)) return value == 0;
  const nlohmann::json& number = sprite[key];
  // The JSON library keeps non-negative integers as unsigned and negative ones as signed, so each
  // is compared in its own 64-bit type. A table's 4294967297 therefore does not match a value cut
  // down to 1. Without the sign test, -1 would turn into 18446744073709551615 and match that
  // number.
  return number.is_number_unsigned() ? value >= 0 && number.get<std::uint64_t>() == static_cast<std::uint64_t>(value)
                                     : number.get<std::int64_t>() == value;
}

// The array order is left, bottom, right, top, and a missing array means four zeros. Elements are
// read without a bounds check, so this is only for tables ParseSpriteTable has accepted.
bool GivesFour(const nlohmann::json& sprite, const char* key, int left, int bottom, int right, int top) {
  if (!sprite.contains(key)) return left == 0 && bottom == 0 && right == 0 && top == 0;
  const nlohmann::json& four = sprite[key];
  const auto at = [&](std::size_t i, int value) {
    return four[i].is_number_unsigned()
               ? value >= 0 && four[i].get<std::uint64_t>() == static_cast<std::uint64_t>(value)
               : four[i].get<std::int64_t>() == value;
  };
  return at(0, left) && at(1, bottom) && at(2, right) && at(3, top);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<UISpriteData> sprites;
  std::string error;
  if (!UIAtlas::ParseSpriteTable(text, sprites, error)) {
    fuzz::Check(!error.empty(), "a refused table says why");
    return 0;
  }
  // A second, independent parse gives the numbers to compare with. It throws on text that is not
  // JSON, so an accepted table must also be valid for this parser.
  const nlohmann::json table = nlohmann::json::parse(text);
  const nlohmann::json& listed = table["sprites"];
  // The loop uses one index for both lists, so their sizes have to agree first.
  fuzz::Check(sprites.size() == listed.size(), "every sprite of the table is read");
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    const UISpriteData& s = sprites[i];
    const nlohmann::json& from = listed[i];
    fuzz::Check(s.name == from["name"].get<std::string>(), "a sprite has its name");
    fuzz::Check(Gives(from, "x", s.x) && Gives(from, "y", s.y) && Gives(from, "width", s.width) &&
                    Gives(from, "height", s.height),
                "a sprite's rectangle is the one its table gives");
    fuzz::Check(GivesFour(from, "border", s.borderLeft, s.borderBottom, s.borderRight, s.borderTop) &&
                    GivesFour(from, "padding", s.paddingLeft, s.paddingBottom, s.paddingRight, s.paddingTop),
                "a sprite's border and padding are the ones its table gives");
  }

  uikit::PackedAtlas packed;
  // Only the sprites are filled in, and the comparison below covers their order as well as their
  // values.
  packed.sprites = sprites;
  std::vector<UISpriteData> again;
  fuzz::Check(UIAtlas::ParseSpriteTable(packed.TableJson(), again, error) && again == sprites,
              "a table written from the sprites read reads back to them");
  return 0;
}
