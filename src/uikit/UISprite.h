#pragma once
// A widget that draws one sprite of an atlas, by name. The fill amount
// shows a part of it (progress bars, cool-downs): 0 shows nothing, 1 all.
#include <string>

#include "uikit/UIWidget.h"

namespace uikit {

class UISprite : public UIWidget {
 public:
  const std::string& spriteName() const { return spriteName_; }
  void SetSpriteName(const std::string& name) { SetAndMark(spriteName_, name); }

  float fillAmount() const { return fillAmount_; }
  // Kept within 0..1; a value that is not a number is taken as 0.
  void SetFillAmount(float amount);

 private:
  std::string spriteName_;
  float fillAmount_ = 1.0f;
};

}  // namespace uikit
