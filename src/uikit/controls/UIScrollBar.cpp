#include "uikit/controls/UIScrollBar.h"

#include <algorithm>
#include <cmath>

#include "uikit/UIPanel.h"
#include "uikit/input/UICamera.h"
#include "uikit/layout/UIBounds.h"

namespace uikit {
namespace {

// The part of a scroll view's content outside its region, along one axis,
// and where the region stands in it: the bar's value and size.
struct Scrolled {
  float value = 0, size = 1;
  float scrollable = 0;  // content units the region can travel
  float start = 0;       // where the region's start edge stands, past the content's
};

}  // namespace

UIScrollBar::UIScrollBar() : UIProgressBar(0) {}

void UIScrollBar::SetBarSize(float size) {
  size = std::isnan(size) ? 1.0f : std::clamp(size, 0.0f, 1.0f);
  if (size == barSize_) return;
  barSize_ = size;
  if (started()) Show();
}

UIProgressBar::Rect UIScrollBar::Track() const {
  if (const UIWidget* own = GetComponent<UIWidget>()) return RectOf(*own);
  return UIProgressBar::Track();
}

void UIScrollBar::Show() {
  UIWidget* handle = foreground();
  if (!handle || !handle->gameObject()) return;
  const Rect track = Track();
  const float from = value() * (1 - barSize_);
  const engine::Vector2 a = PointAt(track, from), b = PointAt(track, from + barSize_);
  Rect rect = RectOf(*handle);
  if (horizontal()) {
    rect.min.x = std::min(a.x, b.x);
    rect.max.x = std::max(a.x, b.x);
  } else {
    rect.min.y = std::min(a.y, b.y);
    rect.max.y = std::max(a.y, b.y);
  }
  Place(*handle, rect);
}

void UIScrollBar::FollowPointer() {
  const UICamera::Touch* touch = UICamera::currentTouch();
  if (!touch) return;
  const float rest = 1 - barSize_;
  if (rest <= 0) return;
  Change((FractionAt(touch->position) - grab_) / rest, true);
}

void UIScrollBar::OnPress(bool pressed) {
  pressed_ = pressed;
  if (UIScrollView* view = scrollView.get()) view->Press(pressed);
  const UICamera::Touch* touch = UICamera::currentTouch();
  if (!pressed || !touch) return;
  const float at = FractionAt(touch->position), from = value() * (1 - barSize_);
  // Held where it was taken; pressed beside it, it comes with its middle under the pointer.
  grab_ = at >= from && at <= from + barSize_ ? at - from : barSize_ / 2;
  FollowPointer();
}

void UIScrollBar::OnDrag(engine::Vector2) { FollowPointer(); }

namespace {

Scrolled Measure(const UIScrollView& view, bool horizontal, std::vector<UIWidget*>& scratch) {
  Scrolled s;
  const UIPanel* panel = view.panel();
  const UIBounds b = UIBounds::OfWidgets(view.transform(), *view.gameObject(), scratch);
  if (!panel || b.empty) return s;
  engine::Vector4 r = panel->finalClipRegion();
  if (panel->clipping() == UIPanel::Clipping::SoftClip) {
    r.z -= panel->clipSoftness().x * 2;
    r.w -= panel->clipSoftness().y * 2;
  }
  const float content = horizontal ? b.size().x : b.size().y;
  const float region = horizontal ? r.z : r.w;
  // Along the way the content scrolls: from its left edge, or down from its top.
  s.start = horizontal ? (r.x - r.z / 2) - b.min.x : b.max.y - (r.y + r.w / 2);
  s.scrollable = content - region;
  s.size = content > 0 ? std::clamp(region / content, 0.0f, 1.0f) : 1.0f;
  s.value = s.scrollable > 0 ? std::clamp(s.start / s.scrollable, 0.0f, 1.0f) : 0.0f;
  return s;
}

}  // namespace

void UIScrollBar::Moved() {
  UIScrollView* view = scrollView.get();
  if (following_ || !view) return;
  const Scrolled s = Measure(*view, horizontal(), scratch_);
  if (s.scrollable <= 0) return;
  // The region moves against the view's move: its start edge goes to value of the way.
  const float by = s.start - value() * s.scrollable;
  view->MoveRelative(horizontal() ? engine::Vector3{by, 0, 0} : engine::Vector3{0, -by, 0});
}

void UIScrollBar::FollowView() {
  const UIScrollView* view = scrollView.get();
  if (!view) return;
  const Scrolled s = Measure(*view, horizontal(), scratch_);
  following_ = true;
  SetBarSize(s.size);
  if (std::abs(s.value - value()) > 1e-4f) Change(s.value, true);
  following_ = false;
}

void UIScrollBar::LateUpdate() {
  if (!pressed_) FollowView();
}

}  // namespace uikit
