#include "ui/CustomUIGrid.h"

#include "engine/core/GameObject.h"

namespace Holmfast {

void CustomUIGrid::OnEnable() {
  if (!enabled()) return;
  Reposition();
  SetEnabled(false);
}

void CustomUIGrid::Reposition() {
  engine::Transform& t = transform();
  for (int i = 0; i < t.childCount(); ++i) {
    // With maxPerLine 3, child 4 gets column 1 and row 1.
    const int column = maxPerLine != 0 ? i % maxPerLine : i;
    const int row = maxPerLine != 0 ? i / maxPerLine : 0;
    t.GetChild(i)->localPosition = {cellWidth * column, cellHeight * row, 0};
  }
}

}  // namespace Holmfast
