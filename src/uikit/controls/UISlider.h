#pragma once
// A progress bar a player sets: pressing the bar (a collider on its object)
// puts the value where the pointer is, and dragging keeps it under the
// pointer. A thumb takes no pointer of its own: to catch presses around a
// thumb larger than the bar, give the slider's object a collider of that
// size and the bar's widgets to objects below it.
#include "uikit/UIEventReceiver.h"
#include "uikit/controls/UIProgressBar.h"

namespace uikit {

class UISlider : public UIProgressBar, public UIEventReceiver {
 public:
  void OnPress(bool pressed) override;
  void OnDrag(engine::Vector2 delta) override;

 private:
  void FollowPointer();
};

}  // namespace uikit
