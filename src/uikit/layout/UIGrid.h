#pragma once
// Lays its children out in cells of a fixed size: in a row (Horizontal)
// or a column (Vertical), starting a new line after maxPerLine children
// (0: one line). Rows go down from the grid's position, columns right.
// Repositions on the first frame and when asked.
#include "engine/core/Component.h"

namespace uikit {

class UIGrid : public engine::Component {
 public:
  enum class Arrangement { Horizontal, Vertical };
  enum class Sorting { None, Alphabetic };

  Arrangement arrangement = Arrangement::Horizontal;
  Sorting sorting = Sorting::None;
  float cellWidth = 200;
  float cellHeight = 200;
  int maxPerLine = 0;
  // Inactive children take no cell.
  bool hideInactive = true;
  // Set to reposition in the next update.
  bool repositionNow = false;

  // Lays the children out now; sorting also reorders them as siblings.
  void Reposition();

 protected:
  void Start() override { Reposition(); }
  void Update() override;
};

}  // namespace uikit
