// Describes UITexture to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "uikit/UITexture.h"

namespace uikit {

void RegisterUITexture(engine::ClassRegistry& registry) {
  auto& texture = registry.Class<UITexture, UIWidget>("UITexture");
  texture.Property("mainTexture", &UITexture::texture, &UITexture::SetTexture);
  texture.Property("material", &UITexture::customMaterial, &UITexture::SetCustomMaterial);
  texture.Property("uvRect", &UITexture::uvRect, &UITexture::SetUvRect);
  texture.Method("MakePixelPerfect", &UITexture::MakePixelPerfect);
}

}  // namespace uikit
