#pragma once
// A widget that draws one sprite of an atlas, by name: stretched over the
// widget (Simple), with its borders kept and its middle stretched
// (Sliced), repeated (Tiled), or a part of it shown (Filled, for progress
// bars and cool-downs: 0 shows nothing, 1 all, along the fill direction).
#include <memory>
#include <string>

#include "uikit/UIAtlas.h"
#include "uikit/UIEventReceiver.h"
#include "uikit/UIExtension.h"
#include "uikit/UIShaders.h"
#include "uikit/UIWidget.h"

namespace uikit {

class UISprite : public UIWidget, public UIEventReceiver, public UIExtensible {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  // Horizontal fills from the left, Vertical from the bottom, the radial
  // ones clockwise: Radial90 around the bottom-left corner from the top,
  // Radial180 around the bottom's middle from the left, Radial360 around
  // the centre from the top. `invert` fills the other way.
  enum class FillDirection { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  const std::shared_ptr<UIAtlas>& atlas() const { return atlas_; }
  void SetAtlas(std::shared_ptr<UIAtlas> atlas) { SetAndMark(atlas_, atlas); }
  const std::string& spriteName() const { return spriteName_; }
  void SetSpriteName(const std::string& name) { SetAndMark(spriteName_, name); }
  // The sprite's entry in the atlas, or nullptr.
  const UISpriteData* sprite() const { return atlas_ ? atlas_->GetSprite(spriteName_) : nullptr; }

  Type type() const { return type_; }
  void SetType(Type type) { SetAndMark(type_, type); }
  FillDirection fillDirection() const { return fillDirection_; }
  void SetFillDirection(FillDirection direction) { SetAndMark(fillDirection_, direction); }
  float fillAmount() const { return fillAmount_; }
  // Kept within 0..1; a value that is not a number is taken as 0.
  void SetFillAmount(float amount);
  bool invert() const { return invert_; }
  void SetInvert(bool invert) { SetAndMark(invert_, invert); }
  // Whether a sliced sprite draws its middle.
  bool fillCenter() const { return fillCenter_; }
  void SetFillCenter(bool fill) { SetAndMark(fillCenter_, fill); }

  // The sprite's own size in pixels (with its padding) for Simple and
  // Filled sprites; the others keep their size. The position is rounded
  // to whole units.
  void MakePixelPerfect();

  // 0 the normal shader, 1 gray, any other none of its own (see
  // UIShaderChoice); a gray sprite never shares a draw call with normal ones.
  int shaderType() const { return shaderChoice_.type(); }
  void SetShaderType(int type) {
    if (shaderChoice_.SetType(type)) MarkAsChanged();
  }
  // Replaces the shader of the current type.
  void SetShader(std::shared_ptr<engine::Shader> shader) {
    if (shaderChoice_.Assign(std::move(shader))) MarkAsChanged();
  }
  std::shared_ptr<engine::Shader> shader() const override { return shaderChoice_.current(); }

  void OnFill(UIGeometry& geometry) override;
  void OnPress(bool pressed) override { ExtendPress(pressed); }
  void OnClick() override { ExtendClick(); }
  engine::Texture* mainTexture() const override { return atlas_ ? atlas_->texture().get() : nullptr; }
  engine::Material* material() const override { return atlas_ ? atlas_->material().get() : nullptr; }

 protected:
  void Update() override { ExtendUpdate(); }

 private:
  std::shared_ptr<UIAtlas> atlas_;
  std::string spriteName_;
  Type type_ = Type::Simple;
  FillDirection fillDirection_ = FillDirection::Radial360;
  float fillAmount_ = 1.0f;
  bool invert_ = false;
  bool fillCenter_ = true;
  UIShaderChoice shaderChoice_;
};

}  // namespace uikit
