/*
 * Grows an axis-aligned box point by point: OfWidgets feeds Encapsulate the world corners of each
 * active, enabled widget, converted into the other transform's space.
 */
#include "uikit/layout/UIBounds.h"

#include <algorithm>
#include <vector>

#include "uikit/UIWidget.h"

namespace uikit {

void UIBounds::Encapsulate(engine::Vector3 p) {
  // The first point sets both ends, since min and max mean nothing while empty is true.
  if (empty) {
    min = max = p;
    empty = false;
    return;
  }
  min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
  max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

UIBounds UIBounds::OfWidgets(const engine::Transform& relativeTo, const engine::GameObject& content) {
  std::vector<UIWidget*> widgets;
  return OfWidgets(relativeTo, content, widgets);
}

UIBounds UIBounds::OfWidgets(const engine::Transform& relativeTo, const engine::GameObject& content,
                             std::vector<UIWidget*>& widgets) {
  UIBounds bounds;
  widgets.clear();
  content.GetComponentsInChildren<UIWidget>(widgets);
  for (const UIWidget* widget : widgets) {
    if (!widget->isActiveAndEnabled()) continue;
    // Corners are converted singly, so a turned widget's box can be larger than the widget.
    for (const engine::Vector3& corner : widget->worldCorners())
      bounds.Encapsulate(relativeTo.InverseTransformPoint(corner));
  }
  return bounds;
}

}  // namespace uikit
