#pragma once
// A one-shot grid: enabled, it puts its children (inactive ones too) in
// cells of cellWidth x cellHeight, maxPerLine to a row (0: one row), rows
// going up, and switches itself off.
#include "engine/core/Component.h"

namespace Holmfast {

class CustomUIGrid : public engine::Component {
 public:
  float cellWidth = 200;
  float cellHeight = 200;
  int maxPerLine = 0;

  virtual void Reposition();

 protected:
  void OnEnable() override;
};

}  // namespace Holmfast
