/*
 * Draws the chosen part of a texture as one quad over the widget's corners and can size the widget
 * to that part's pixels. Without a texture, both do nothing.
 */
#include "uikit/UITexture.h"

#include <cmath>

namespace uikit {

void UITexture::MakePixelPerfect() {
  if (!texture_) return;
  SetDimensions(static_cast<int>(std::lround(texture_->width() * uvRect_.z)),
                static_cast<int>(std::lround(texture_->height() * uvRect_.w)));
}

void UITexture::OnFill(UIGeometry& geometry) {
  if (!texture_) return;
  const auto c = localCorners();
  const engine::Vector3 corners[4] = {c[0], c[1], c[2], c[3]};
  // z and w are sizes, not end points: {0.5, 0, 0.5, 1} shows u from 0.5 to 1, the right half.
  const float u0 = uvRect_.x, v0 = uvRect_.y, u1 = uvRect_.x + uvRect_.z, v1 = uvRect_.y + uvRect_.w;
  const engine::Vector2 uvs[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
  geometry.AddQuad(corners, uvs, SimpleQuadColours());
}

}  // namespace uikit
