// Describes the shader and colour types of UISprite, UITexture and UILabel,
// the widgets' corner colours, and Util's colour operations to the class registry.
#include "engine/reflect/ClassRegistry.h"
#include "host/UtilPlatform.h"
#include "ui/UtilColors.h"
#include "uikit/UISprite.h"
#include "uikit/UITexture.h"
#include "uikit/text/UILabel.h"

namespace Holmfast {

// RegisterWidgetHandlers names UISprite, UITexture and UILabel with the same UIWidget base, so a
// change of base here needs the same change there.
void RegisterUtilColors(engine::ClassRegistry& registry) {
  // The transition switch and the corner colours sit on UIWidget, the base named for the three
  // classes below, so they are described once.
  auto& widget = registry.Class<uikit::UIWidget, engine::Component>("UIWidget");
  widget.Property("BColorTransition", &uikit::UIWidget::colorTransition, &uikit::UIWidget::SetColorTransition);
  widget.Property("LeftUpColor", &uikit::UIWidget::leftUpColor, &uikit::UIWidget::SetLeftUpColor);
  widget.Property("LeftDownColor", &uikit::UIWidget::leftDownColor, &uikit::UIWidget::SetLeftDownColor);
  widget.Property("RightUpColor", &uikit::UIWidget::rightUpColor, &uikit::UIWidget::SetRightUpColor);
  widget.Property("RightDownColor", &uikit::UIWidget::rightDownColor, &uikit::UIWidget::SetRightDownColor);

  auto& sprite = registry.Class<uikit::UISprite, uikit::UIWidget>("UISprite");
  // Property and method end in the same setter, so a script's assignment and its call have the
  // same effect.
  sprite.Property("ShaderType", &uikit::UISprite::shaderType, &uikit::UISprite::SetShaderType);
  sprite.Method("SetShaderType", &uikit::UISprite::SetShaderType);

  auto& texture = registry.Class<uikit::UITexture, uikit::UIWidget>("UITexture");
  texture.Property("ShaderType", &uikit::UITexture::shaderType, &uikit::UITexture::SetShaderType);
  texture.Method("SetShaderType", &uikit::UITexture::SetShaderType);

  auto& label = registry.Class<uikit::UILabel, uikit::UIWidget>("UILabel");
  // Labels take a colour type where the other two take a shader type; SetGameObjectGray drives
  // these same setters.
  label.Property("ColorType", &uikit::UILabel::colorType, &uikit::UILabel::SetColorType);
  label.Method("SetColorType", &uikit::UILabel::SetColorType);

  // The Util effect, expression and handler registrations use this class too, so a new static
  // should not reuse a name from them.
  auto& util = registry.Class<UtilClass>("Util", "Holmfast");
  util.Static("SetGameObjectGray", &UtilColors::SetGameObjectGray);
  util.Static("SetUiSpriteColorChildren", &UtilColors::SetUiSpriteColorChildren);
  util.Static("SetUiTextureColorChildren", &UtilColors::SetUiTextureColorChildren);
  util.Static("SetUiLabelColorChildren", &UtilColors::SetUiLabelColorChildren);
}

}  // namespace Holmfast
