// Describes the fonts (UIFont) to the class registry, for scripts and content.
#include <memory>
#include <string>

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

}  // namespace

void RegisterFont(engine::ClassRegistry& registry) {
  auto& font = registry.Class<Font>("UIFont");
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
