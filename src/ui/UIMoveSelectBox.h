#pragma once
// A two-state switch: its thumb slides (halfway each frame) or jumps to
// closeObj's position when opened and to openObj's when closed.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/reflect/Object.h"

namespace Holmfast {

class UIMoveSelectBox : public engine::Component {
 public:
  engine::Ref<engine::GameObject> openObj, closeObj, thumb;
  bool defaultOpen = true;
  bool m_open = true;
  bool m_moving = false;
  engine::Vector3 m_targetPos;

  void SetOpen(bool bOpen, bool moving);
  // Scripts' `open`: a change slides.
  void SetOpenSliding(bool value) {
    if (value != m_open) SetOpen(value, true);
  }

 protected:
  void Start() override { SetOpen(defaultOpen, false); }
  void Update() override;
};

}  // namespace Holmfast
