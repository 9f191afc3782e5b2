#pragma once
// A bar that shows a value from 0 to 1 along a track, in one of four
// directions. Its foreground widget shows the value: a Filled sprite by its
// fill amount (in the sprite's own fill direction), any other widget by
// being stretched that far along the track from the start side. A thumb
// object, when given, moves to the value's place. With numberOfSteps of 2
// or more the value snaps to that many evenly spaced values. onChange hears
// each change, made by a player or a script; the value the bar starts with
// is told to nobody.
//
// The track is the foreground's rectangle as authored (taken when the bar
// starts), or, without a foreground, the widget on the bar's object.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/reflect/Object.h"
#include "uikit/UIWidget.h"

namespace uikit {

class UIProgressBar : public engine::Component {
 public:
  enum class FillDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  UIProgressBar() = default;

  engine::Ref<engine::GameObject> thumb;
  FillDirection fillDirection = FillDirection::LeftToRight;
  int numberOfSteps = 0;
  std::function<void(float)> onChange;

  float value() const { return value_; }
  // Kept within 0..1 and snapped to the steps; a value that is not a number is 0.
  void SetValue(float value);
  bool horizontal() const;
  UIWidget* foreground() const { return foreground_.get(); }
  // A foreground given after the bar started is taken as it is then.
  void SetForeground(UIWidget* widget);

 protected:
  // A rectangle of the bar's local space.
  struct Rect {
    engine::Vector2 min, max;
  };

  explicit UIProgressBar(float startValue) : value_(startValue) {}
  void Start() override;

  // Where the value runs.
  virtual Rect Track() const;
  // Shows the value: the foreground and the thumb.
  virtual void Show();
  // After the value changed and was shown, before onChange hears it.
  virtual void Moved() {}
  // Sets the value (snapped) and shows it; `notify` tells onChange.
  void Change(float value, bool notify);
  // How far along the track, from its start side, a screen point lies (0..1).
  float FractionAt(engine::Vector2 screen) const;
  // The track's length, and a point of it `fraction` along from its start side.
  float Length(const Rect& track) const;
  engine::Vector2 PointAt(const Rect& track, float fraction) const;
  // Moves and sizes `widget` to cover `rect` of the bar's space: its size
  // changes along the track only.
  void Place(UIWidget& widget, const Rect& rect) const;
  // `widget`'s rectangle in the bar's space.
  Rect RectOf(const UIWidget& widget) const;
  bool started() const { return started_; }

 private:
  float Snapped(float value) const;

  void TakeTrack();

  engine::Ref<UIWidget> foreground_;
  float value_ = 1;
  bool started_ = false;
  Rect authored_;  // the foreground's rectangle when the bar started
  bool hasAuthored_ = false;
};

}  // namespace uikit
