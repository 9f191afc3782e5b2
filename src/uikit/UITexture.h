#pragma once
// A widget that draws a whole texture (a picture, not a sprite of an atlas).
#include <memory>

#include "engine/Texture2D.h"
#include "uikit/UIWidget.h"

namespace uikit {

class UITexture : public UIWidget {
 public:
  const std::shared_ptr<engine::Texture2D>& mainTexture() const { return mainTexture_; }
  void SetMainTexture(const std::shared_ptr<engine::Texture2D>& texture) { SetAndMark(mainTexture_, texture); }

 private:
  // Shared: a texture stays alive while a widget shows it, even after its
  // bundle has been unloaded without its objects.
  std::shared_ptr<engine::Texture2D> mainTexture_;
};

}  // namespace uikit
