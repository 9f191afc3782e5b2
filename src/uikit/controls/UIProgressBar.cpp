/*
 * Turns a value from 0 to 1 into a fill amount, or into the place and size of widgets along a
 * track. SetValue goes through Change, which snaps and stores the value, shows it, then calls
 * Moved and onChange; until Start has run it is only stored. Track, PointAt and Place work in the
 * bar's local space, and FractionAt is the way back, from a screen point to a fraction.
 */
#include "uikit/controls/UIProgressBar.h"

#include <algorithm>
#include <cmath>

#include "uikit/UISprite.h"
#include "uikit/input/UICamera.h"

namespace uikit {

bool UIProgressBar::horizontal() const {
  return fillDirection == FillDirection::LeftToRight || fillDirection == FillDirection::RightToLeft;
}

float UIProgressBar::Snapped(float value) const {
  // NaN is caught first: clamp would let it through, and it never equals value_ in Change.
  value = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
  if (numberOfSteps < 2) return value;
  const float last = static_cast<float>(numberOfSteps - 1);
  // With 5 steps last is 4: 0.6 gives 2.4, rounded to 2, so 0.5.
  return std::round(value * last) / last;
}

void UIProgressBar::SetValue(float value) { Change(value, started_); }

void UIProgressBar::Change(float value, bool notify) {
  value = Snapped(value);
  // Compared after snapping, so a drag within one step tells nobody.
  if (value == value_) return;
  value_ = value;
  if (!started_) return;
  Show();
  Moved();
  if (!notify) return;
  // Called through a copy, so a handler may replace onChange while it runs.
  if (auto tell = onChange) tell(value_);
}

void UIProgressBar::Start() {
  started_ = true;
  // Snapped again, as numberOfSteps may have been set after the value.
  value_ = Snapped(value_);
  // Before Show, which resizes the foreground and so would spoil the measure.
  TakeTrack();
  Show();
}

void UIProgressBar::SetForeground(UIWidget* widget) {
  foreground_ = engine::Ref<UIWidget>(widget);
  if (!started_) return;
  TakeTrack();
  Show();
}

void UIProgressBar::TakeTrack() {
  const UIWidget* widget = foreground_.get();
  hasAuthored_ = widget && widget->gameObject();
  if (hasAuthored_) authored_ = RectOf(*widget);
}

UIProgressBar::Rect UIProgressBar::RectOf(const UIWidget& widget) const {
  // Starts inside out, so the first corner sets both ends.
  Rect rect{{1e30f, 1e30f}, {-1e30f, -1e30f}};
  for (const engine::Vector3& corner : widget.worldCorners()) {
    const engine::Vector3 p = transform().InverseTransformPoint(corner);
    rect.min = {std::min(rect.min.x, p.x), std::min(rect.min.y, p.y)};
    rect.max = {std::max(rect.max.x, p.x), std::max(rect.max.y, p.y)};
  }
  return rect;
}

UIProgressBar::Rect UIProgressBar::Track() const {
  // The stored rectangle, not the live one: Show shrinks the foreground, and a track measured from
  // it would shrink along.
  if (hasAuthored_) return authored_;
  if (const UIWidget* own = GetComponent<UIWidget>()) return RectOf(*own);
  return {};
}

float UIProgressBar::Length(const Rect& track) const {
  return horizontal() ? track.max.x - track.min.x : track.max.y - track.min.y;
}

engine::Vector2 UIProgressBar::PointAt(const Rect& track, float fraction) const {
  const engine::Vector2 centre{(track.min.x + track.max.x) / 2, (track.min.y + track.max.y) / 2};
  const float along = fraction * Length(track);
  switch (fillDirection) {
    case FillDirection::LeftToRight: return {track.min.x + along, centre.y};
    case FillDirection::RightToLeft: return {track.max.x - along, centre.y};
    case FillDirection::BottomToTop: return {centre.x, track.min.y + along};
    case FillDirection::TopToBottom: return {centre.x, track.max.y - along};
  }
  return centre;
}

float UIProgressBar::FractionAt(engine::Vector2 screen) const {
  const UICamera* camera = UICamera::current();
  const Rect track = Track();
  const float length = Length(track);
  // Keeps the present value, and avoids dividing by a zero length.
  if (!camera || length <= 0) return value_;
  const engine::Vector3 p = transform().InverseTransformPoint(camera->ScreenToWorld(screen));
  float along = 0;
  switch (fillDirection) {
    case FillDirection::LeftToRight: along = p.x - track.min.x; break;
    case FillDirection::RightToLeft: along = track.max.x - p.x; break;
    case FillDirection::BottomToTop: along = p.y - track.min.y; break;
    case FillDirection::TopToBottom: along = track.max.y - p.y; break;
  }
  return std::clamp(along / length, 0.0f, 1.0f);
}

void UIProgressBar::Place(UIWidget& widget, const Rect& rect) const {
  const float width = rect.max.x - rect.min.x, height = rect.max.y - rect.min.y;
  if (horizontal())
    widget.SetWidth(static_cast<int>(std::lround(width)));
  else
    widget.SetHeight(static_cast<int>(std::lround(height)));
  // The pivot at its place in the rectangle, whatever pivot the widget has.
  const engine::Vector2 pivot = widget.pivotOffset();
  const engine::Vector3 at{rect.min.x + pivot.x * width, rect.min.y + pivot.y * height, 0};
  engine::Transform& t = widget.transform();
  engine::Vector3 world = transform().TransformPoint(at);
  // The point lies in the bar's plane; the widget keeps its own world depth instead.
  world.z = t.position().z;
  t.SetPosition(world);
}

void UIProgressBar::Show() {
  const Rect track = Track();
  if (UIWidget* widget = foreground_.get(); widget && widget->gameObject()) {
    // A Filled sprite keeps its size and place; the fill amount alone shows the value.
    if (auto* sprite = dynamic_cast<UISprite*>(widget); sprite && sprite->type() == UISprite::Type::Filled) {
      sprite->SetFillAmount(value_);
    } else {
      // Right to left at 0.25 on a track from 0 to 200, end.x is 150, so the fill covers 150 to
      // 200.
      const engine::Vector2 end = PointAt(track, value_);
      Rect filled = track;
      switch (fillDirection) {
        case FillDirection::LeftToRight: filled.max.x = end.x; break;
        case FillDirection::RightToLeft: filled.min.x = end.x; break;
        case FillDirection::BottomToTop: filled.max.y = end.y; break;
        case FillDirection::TopToBottom: filled.min.y = end.y; break;
      }
      // A widget is 2 units at least: an empty bar hides it instead.
      const bool empty = Length(filled) < 1;
      widget->SetEnabled(!empty);
      if (!empty) Place(*widget, filled);
    }
  }
  if (engine::GameObject* knob = thumb.get()) {
    const engine::Vector2 at = PointAt(track, value_);
    engine::Transform& t = knob->transform();
    engine::Vector3 world = transform().TransformPoint({at.x, at.y, 0});
    world.z = t.position().z;
    t.SetPosition(world);
  }
}

}  // namespace uikit
