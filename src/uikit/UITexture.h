#pragma once
// A widget that draws a whole texture (a picture, not a sprite of an atlas).
#include <memory>

#include "engine/Texture2D.h"
#include "uikit/UIWidget.h"

namespace uikit {

class UITexture : public UIWidget {
 public:
  // Scripts and content know it as "mainTexture".
  const std::shared_ptr<engine::Texture2D>& texture() const { return texture_; }
  void SetTexture(const std::shared_ptr<engine::Texture2D>& texture) { SetAndMark(texture_, texture); }

  engine::Texture* mainTexture() const override { return texture_.get(); }

 private:
  // Shared: a texture stays alive while a widget shows it, even after its
  // bundle has been unloaded without its objects.
  std::shared_ptr<engine::Texture2D> texture_;
};

}  // namespace uikit
