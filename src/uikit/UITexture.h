#pragma once
// A widget that draws a whole texture (a picture, not a sprite of an atlas),
// or the part of it `uvRect` names.
#include <memory>

#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "uikit/UIEventReceiver.h"
#include "uikit/UIExtension.h"
#include "uikit/UIShaders.h"
#include "uikit/UIWidget.h"

namespace uikit {

class UITexture : public UIWidget, public UIEventReceiver, public UIExtensible {
 public:
  // Scripts and content know it as "mainTexture".
  const std::shared_ptr<engine::Texture2D>& texture() const { return texture_; }
  void SetTexture(const std::shared_ptr<engine::Texture2D>& texture) { SetAndMark(texture_, texture); }
  // nullptr: the toolkit's default material.
  const std::shared_ptr<engine::Material>& customMaterial() const { return material_; }
  void SetCustomMaterial(const std::shared_ptr<engine::Material>& material) { SetAndMark(material_, material); }

  // The part of the texture shown, in texture coordinates: x, y of its
  // lower left, width, height. The whole texture by default.
  engine::Vector4 uvRect() const { return uvRect_; }
  void SetUvRect(engine::Vector4 rect) { SetAndMark(uvRect_, rect); }

  // The size in pixels of the part shown.
  void MakePixelPerfect();

  // As a sprite's (see UIShaderChoice), except that a texture with a
  // material draws with the material's shader whatever the type.
  int shaderType() const { return shaderChoice_.type(); }
  void SetShaderType(int type) {
    if (shaderChoice_.SetType(type)) MarkAsChanged();
  }
  // Replaces the shader of the current type; the material goes.
  void SetShader(std::shared_ptr<engine::Shader> shader) {
    if (!shaderChoice_.Assign(std::move(shader))) return;
    material_ = nullptr;
    MarkAsChanged();
  }
  std::shared_ptr<engine::Shader> shader() const override {
    return material_ ? material_->shader() : shaderChoice_.current();
  }

  void OnFill(UIGeometry& geometry) override;
  void OnPress(bool pressed) override { ExtendPress(pressed); }
  void OnClick() override { ExtendClick(); }
  engine::Texture* mainTexture() const override { return texture_.get(); }
  engine::Material* material() const override { return material_.get(); }

 private:
  // Shared: a texture stays alive while a widget shows it, even after its
  // bundle has been unloaded without its objects.
  std::shared_ptr<engine::Texture2D> texture_;
  std::shared_ptr<engine::Material> material_;
  engine::Vector4 uvRect_{0, 0, 1, 1};
  UIShaderChoice shaderChoice_;
};

}  // namespace uikit
