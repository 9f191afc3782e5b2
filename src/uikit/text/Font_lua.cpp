// Describes the fonts (UIFont) to the class registry, for scripts and content,
// and makes them assets of bundles.
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/reflect/ArgumentConversion.h"
#include "engine/reflect/ClassRegistry.h"
#include "engine/render/Texture2D.h"
#include "uikit/text/BitmapFont.h"
#include "uikit/text/FontFace.h"

namespace uikit {
namespace {

// A font that cannot be made is nil to scripts, with the reason logged.
std::shared_ptr<Font> Made(std::shared_ptr<Font> font, const std::string& error) {
  if (!font) engine::Log::Warning("UIFont: " + error);
  return font;
}

std::shared_ptr<engine::Object> OutlineFontAsset(const std::string& name, std::span<const std::uint8_t> data,
                                                 const engine::AssetResolver&, std::string& error) {
  auto font = FontFace::FromBytes(data, error);
  if (font) font->name = name;
  return font;
}

// The glyph table names its texture, an asset of the same bundle: {"texture": "digits_glyphs", ...}.
// Like every asset, the font is named after its asset.
std::shared_ptr<engine::Object> BitmapFontAsset(const std::string& name, std::span<const std::uint8_t> data,
                                                const engine::AssetResolver& sibling, std::string& error) {
  const std::string table(data.begin(), data.end());
  const auto json = nlohmann::json::parse(table, nullptr, false);
  const auto texture = json.is_object() ? json.find("texture") : json.end();
  if (texture == json.end() || !texture->is_string()) {
    error = "not a bitmap font table: texture: the name of a texture of its bundle expected";
    return nullptr;
  }
  const auto& textureName = texture->get_ref<const std::string&>();
  auto image = std::dynamic_pointer_cast<engine::Texture2D>(sibling(textureName));
  if (!image) {
    error = "texture: no texture \"" + textureName + "\" in its bundle";
    return nullptr;
  }
  auto font = BitmapFont::FromTable(table, std::move(image), error);
  if (font) font->name = name;
  return font;
}

}  // namespace

void RegisterFont(engine::ClassRegistry& registry) {
  engine::AssetBundle::SetMaker(engine::AssetKind::Font, &OutlineFontAsset);
  engine::AssetBundle::SetMaker(engine::AssetKind::BitmapFont, &BitmapFontAsset);
  auto& font = registry.Class<Font>("UIFont");
  registry.ImplementedBy<Font, FontFace>();
  registry.ImplementedBy<Font, BitmapFont>();
  font.Field("name", &Font::name);
  font.Static("Load", [](const std::string& path) {
    std::string error;
    return Made(FontFace::FromFile(path, error), error);
  });
  font.Static("FromBytes", [](const engine::ByteArray& bytes) {
    std::string error;
    return Made(FontFace::FromBytes(bytes, error), error);
  });
  font.Static("FromBitmap", [](const std::string& table, std::shared_ptr<engine::Texture2D> texture) {
    std::string error;
    return Made(BitmapFont::FromTable(table, std::move(texture), error), error);
  });
}

}  // namespace uikit
