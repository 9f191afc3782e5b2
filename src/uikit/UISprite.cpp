#include "uikit/UISprite.h"

#include <algorithm>
#include <cmath>

namespace uikit {

void UISprite::SetFillAmount(float amount) {
  float kept = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
  SetAndMark(fillAmount_, kept);
}

}  // namespace uikit
