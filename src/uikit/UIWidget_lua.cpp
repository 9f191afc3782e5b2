#include "uikit/UIWidget_lua.h"

#include "engine/ClassRegistry.h"
#include "uikit/UISprite.h"
#include "uikit/UITexture.h"
#include "uikit/UIWidget.h"

namespace uikit {

void RegisterUIWidget(engine::ClassRegistry& registry) {
  // The toolkit's classes are global names to scripts, as toolkit names are.
  auto& widget = registry.Class<UIWidget, engine::Component>("UIWidget");
  widget.Property("depth", &UIWidget::depth, &UIWidget::SetDepth);
  widget.Property("alpha", &UIWidget::alpha, &UIWidget::SetAlpha);

  auto& sprite = registry.Class<UISprite, UIWidget>("UISprite");
  sprite.Property("spriteName", &UISprite::spriteName, &UISprite::SetSpriteName);
  sprite.Property("fillAmount", &UISprite::fillAmount, &UISprite::SetFillAmount);

  auto& texture = registry.Class<UITexture, UIWidget>("UITexture");
  texture.Property("mainTexture", &UITexture::texture, &UITexture::SetTexture);
}

}  // namespace uikit
