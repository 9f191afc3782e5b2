/*
 * Moves a switch's thumb to the marker of its state, at once or by halving the distance each
 * frame.
 */
#include "ui/UIMoveSelectBox.h"

#include "engine/core/GameObject.h"
#include "ui/SamePosition.h"

namespace Holmfast {

void UIMoveSelectBox::SetOpen(bool bOpen, bool moving) {
  // defaultOpen is updated too, so a SetOpen made before Start is kept when Start applies
  // defaultOpen.
  m_open = defaultOpen = bOpen;
  engine::GameObject* target = bOpen ? closeObj.get() : openObj.get();
  if (target) m_targetPos = target->transform().localPosition;
  if (!moving) {
    if (thumb) thumb->transform().localPosition = m_targetPos;
  } else {
    m_moving = true;
  }
}

void UIMoveSelectBox::Update() {
  if (!m_moving || !openObj || !closeObj || !thumb) return;
  engine::Vector3& at = thumb->transform().localPosition;
  at = engine::Vector3::Lerp(at, m_targetPos, 0.5f);
  // Halving alone would keep approaching the target, so the slide ends once within tolerance.
  if (SamePosition(at, m_targetPos)) m_moving = false;
}

}  // namespace Holmfast
