#pragma once
// A button: the widget of its tween target (its own object by default)
// takes a colour per state, normal, hover, pressed or disabled, tweened
// over `duration` seconds, and a UISprite there may take a sprite per
// state. A disabled button shows its disabled colour and ignores the
// pointer (its collider still catches it, so nothing behind is pressed).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/RenderMath.h"
#include "engine/reflect/Object.h"
#include "uikit/UIEventReceiver.h"
#include "uikit/UIExtension.h"

namespace uikit {

class UIButton : public engine::Component, public UIEventReceiver, public UIExtensible {
 public:
  enum class State { Normal, Hover, Pressed, Disabled };

  engine::Ref<engine::GameObject> tweenTarget;
  engine::Color hover{225 / 255.0f, 200 / 255.0f, 150 / 255.0f, 1};
  engine::Color pressed{183 / 255.0f, 163 / 255.0f, 123 / 255.0f, 1};
  engine::Color disabledColor{0.5f, 0.5f, 0.5f, 1};
  float duration = 0.2f;
  // Sprite names per state; empty keeps the sprite. The normal one is the
  // sprite the target had when the button started, unless set.
  std::string normalSprite, hoverSprite, pressedSprite, disabledSprite;

  // The target's colour when the button started: the normal state's.
  engine::Color defaultColor() const;
  void SetDefaultColor(engine::Color color);

  bool isEnabled() const { return isEnabled_; }
  void SetIsEnabled(bool enabled);
  State state() const { return state_; }
  // Shows a state: tweened, or at once.
  void SetState(State state, bool immediate);

  // The state first, then the extension.
  void OnPress(bool isPressed) override;
  void OnClick() override { ExtendClick(); }
  void OnHover(bool over) override;
  void OnDragEnd() override;

 protected:
  void Start() override;
  void Update() override { ExtendUpdate(); }
  void OnDisable() override;

 private:
  engine::GameObject* target() const;
  void ShowPress(bool isPressed);
  void TakeDefaults();

  bool isEnabled_ = true;
  bool hovered_ = false;
  bool started_ = false;
  engine::Color defaultColor_ = engine::Color::White();
  State state_ = State::Normal;
};

}  // namespace uikit
