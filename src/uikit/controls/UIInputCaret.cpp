/*
 * Keeps the boxes a field hands it and, when filled, emits one quad for each, its alpha multiplied
 * by the widget's own.
 */
#include "uikit/controls/UIInputCaret.h"

namespace uikit {

void UIInputCaret::SetBoxes(const std::vector<Box>& boxes) {
  if (boxes == boxes_) return;
  boxes_.assign(boxes.begin(), boxes.end());  // the room kept: a blinking caret allocates nothing
  MarkAsChanged();
}

void UIInputCaret::OnFill(UIGeometry& geometry) {
  engine::Vector2 solid;
  // Without a font, or a solid texel from it, there is nothing to draw with.
  if (!font_ || !font_->SolidTexel(solid)) return;
  const float alpha = color().a;
  for (const Box& b : boxes_) {
    engine::Color c = b.color;
    c.a *= alpha;
    geometry.AddQuad({{b.min.x, b.min.y, 0}, {b.min.x, b.max.y, 0}, {b.max.x, b.max.y, 0}, {b.max.x, b.min.y, 0}},
                     {solid, solid, solid, solid}, engine::Color32::From(c));
  }
}

}  // namespace uikit
