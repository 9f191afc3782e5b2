#pragma once
// Lays its children out by their widgets' sizes: `columns` to a row (0: all
// in one row), each column as wide as its widest child and each row as
// tall as its tallest, `padding` around every child; rows go down from the
// table's position (or up with Direction::Up).
#include "engine/core/Component.h"
#include "engine/core/RenderMath.h"

namespace uikit {

class UITable : public engine::Component {
 public:
  enum class Direction { Down, Up };
  enum class Sorting { None, Alphabetic };

  int columns = 0;
  Direction direction = Direction::Down;
  Sorting sorting = Sorting::None;
  engine::Vector2 padding;
  bool hideInactive = true;
  bool repositionNow = false;

  void Reposition();

 protected:
  void Start() override { Reposition(); }
  void Update() override;
};

}  // namespace uikit
