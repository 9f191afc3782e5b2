#pragma once
// A scroll view's bar. Its foreground is the handle: barSize of the track
// long, `value` of the way along what is left (0 at the start side, so the
// bar of a list that scrolls down goes TopToBottom). Dragging the handle
// moves it with the pointer; pressing the track beside it brings the
// handle's middle there. Bound to a scroll view, the two follow each other:
// the bar's value scrolls the view (0 its content's top or left edge at the
// region's, 1 its bottom or right edge), and when the view scrolls (dragged,
// by its momentum, springing back) the bar takes its place and its share of
// the content as value and barSize. The bar goes beside the scroll view's
// object, not below it, where it would count as content.
#include <vector>

#include "engine/reflect/Object.h"
#include "uikit/UIEventReceiver.h"
#include "uikit/controls/UIProgressBar.h"
#include "uikit/layout/UIScrollView.h"

namespace uikit {

class UIScrollBar : public UIProgressBar, public UIEventReceiver {
 public:
  UIScrollBar();

  engine::Ref<UIScrollView> scrollView;

  // The handle's share of the track, 0..1.
  float barSize() const { return barSize_; }
  void SetBarSize(float size);

  void OnPress(bool pressed) override;
  void OnDrag(engine::Vector2 delta) override;

 protected:
  void LateUpdate() override;
  // The widget on the bar's object; without one, the handle as authored.
  Rect Track() const override;
  void Show() override;
  void Moved() override;

 private:
  void FollowPointer();
  // The view's place and share as the bar's value and size.
  void FollowView();

  float barSize_ = 1;
  float grab_ = 0;  // where along the handle the pointer holds it, as a fraction of the track
  bool pressed_ = false;
  bool following_ = false;
  std::vector<UIWidget*> scratch_;
};

}  // namespace uikit
