/*
 * Lays children out in two passes: the first measures each child's widgets and finds the widest
 * per column and the tallest per row, the second places the children. The passes cannot be merged,
 * since a later row may widen a column. Sorting orders only the local list and leaves the siblings
 * as they are.
 */
#include "uikit/layout/UITable.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "uikit/layout/UIBounds.h"

namespace uikit {

void UITable::Update() {
  if (!repositionNow) return;
  repositionNow = false;
  Reposition();
}

void UITable::Reposition() {
  engine::Transform& self = transform();
  std::vector<engine::Transform*> children;
  for (int i = 0; i < self.childCount(); ++i)
    if (!hideInactive || self.GetChild(i)->gameObject()->activeSelf()) children.push_back(self.GetChild(i));
  if (sorting == Sorting::Alphabetic)
    std::stable_sort(children.begin(), children.end(), [](engine::Transform* a, engine::Transform* b) {
      return a->gameObject()->name() < b->gameObject()->name();
    });
  // Each child's bounds in its own space, so that moving it does not change them.
  std::vector<UIBounds> bounds;
  for (engine::Transform* child : children) bounds.push_back(UIBounds::OfWidgets(*child, *child->gameObject()));
  // At least 1, so that the divisions by perRow hold without children.
  const int perRow = columns > 0 ? columns : std::max<int>(1, static_cast<int>(children.size()));
  // Rounds up: 7 children at 3 to a row give (7 + 2) / 3 = 3 rows.
  const int rows = children.empty() ? 0 : (static_cast<int>(children.size()) + perRow - 1) / perRow;
  std::vector<float> widths(perRow, 0), heights(rows, 0);
  for (std::size_t i = 0; i < children.size(); ++i) {
    const engine::Vector3 size = bounds[i].size();
    widths[i % perRow] = std::max(widths[i % perRow], size.x);
    heights[i / perRow] = std::max(heights[i / perRow], size.y);
  }
  float y = 0;
  for (int row = 0; row < rows; ++row) {
    float x = 0;
    for (int column = 0; column < perRow; ++column) {
      const std::size_t i = static_cast<std::size_t>(row * perRow + column);
      if (i >= children.size()) break;
      // The child's bounds' top left (bottom left going up) at the cell's, inside the padding.
      engine::Vector3& p = children[i]->localPosition;
      // Taking off min.x makes up for where the child's origin lies in its box. An unscaled child
      // reaching from -50 to 50, with x = 120 and padding 5, goes to 175, its left edge at 125.
      p.x = x + padding.x - bounds[i].min.x;
      p.y = direction == Direction::Down ? y - padding.y - bounds[i].max.y : y + padding.y - bounds[i].min.y;
      x += widths[column] + padding.x * 2;
    }
    y += (direction == Direction::Down ? -1 : 1) * (heights[row] + padding.y * 2);
  }
}

}  // namespace uikit
