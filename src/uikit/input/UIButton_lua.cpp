// Describes UIButton to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "uikit/input/UIButton.h"

namespace uikit {

void RegisterUIButton(engine::ClassRegistry& registry) {
  auto& button = registry.Class<UIButton, engine::Component>("UIButton");
  // These numbers repeat the order of UIButton::State and must change with it, since scripts pass
  // them to SetState.
  button.Enum("State", {{"Normal", 0}, {"Hover", 1}, {"Pressed", 2}, {"Disabled", 3}});
  // Scripts deal in plain objects; the pair of functions unwraps the Ref on reading and wraps the
  // object on writing.
  button.Property("tweenTarget", [](const UIButton& b) { return b.tweenTarget.get(); },
                  [](UIButton& b, engine::GameObject* target) { b.tweenTarget = engine::Ref<engine::GameObject>(target); });
  button.Field("hover", &UIButton::hover);
  button.Field("pressed", &UIButton::pressed);
  button.Field("disabledColor", &UIButton::disabledColor);
  button.Field("duration", &UIButton::duration);
  button.Field("normalSprite", &UIButton::normalSprite);
  button.Field("hoverSprite", &UIButton::hoverSprite);
  button.Field("pressedSprite", &UIButton::pressedSprite);
  button.Field("disabledSprite", &UIButton::disabledSprite);
  // Goes through the accessors, because setting the colour also captures the defaults and
  // refreshes a button in its normal state.
  button.Property("defaultColor", &UIButton::defaultColor, &UIButton::SetDefaultColor);
  button.Property("isEnabled", &UIButton::isEnabled, &UIButton::SetIsEnabled);
  // Registered without a setter: scripts change the state through SetState, which also updates the
  // colour and sprite.
  button.Property("state", &UIButton::state);
  button.Method("SetState", &UIButton::SetState);
}

}  // namespace uikit
