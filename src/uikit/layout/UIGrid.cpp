/*
 * Places children by their running number alone, whatever the size of their content. Setting
 * repositionNow several times in a frame costs one layout in the next Update.
 */
#include "uikit/layout/UIGrid.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"

namespace uikit {

void UIGrid::Update() {
  if (!repositionNow) return;
  repositionNow = false;
  Reposition();
}

void UIGrid::Reposition() {
  engine::Transform& self = transform();
  if (sorting == Sorting::Alphabetic) {
    std::vector<engine::Transform*> children;
    for (int i = 0; i < self.childCount(); ++i) children.push_back(self.GetChild(i));
    std::stable_sort(children.begin(), children.end(), [](engine::Transform* a, engine::Transform* b) {
      return a->gameObject()->name() < b->gameObject()->name();
    });
    // Inactive children are sorted as well; the loop below then meets all in name order.
    for (std::size_t i = 0; i < children.size(); ++i) children[i]->SetSiblingIndex(static_cast<int>(i));
  }
  int x = 0, y = 0;
  for (int i = 0; i < self.childCount(); ++i) {
    engine::Transform* child = self.GetChild(i);
    if (hideInactive && !child->gameObject()->activeSelf()) continue;
    const float z = child->localPosition.z;
    // x counts along the line and y counts lines. With maxPerLine 3 and cells of 200, the sixth
    // child has x = 2, y = 1: (400, -200) when Horizontal, (200, -400) when Vertical.
    child->localPosition = arrangement == Arrangement::Horizontal
                               ? engine::Vector3{cellWidth * x, -cellHeight * y, z}
                               : engine::Vector3{cellWidth * y, -cellHeight * x, z};
    if (++x >= maxPerLine && maxPerLine > 0) {
      x = 0;
      ++y;
    }
  }
}

}  // namespace uikit
