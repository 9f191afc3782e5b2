#pragma once
// A check box, or one option of a radio group: a click turns it on or off
// and tells onChange the new value. Toggles with the same group number
// (other than 0) are a radio group: one of them is on at a time, so turning
// one on turns the one that was on off (its onChange first), and a click
// on the one that is on leaves it on unless optionCanBeNone. The check
// mark, a widget of its own (a tick, a dot), shows the state by its alpha:
// faded over `duration` seconds, or at once with 0.
//
// The state it starts with is startsActive, shown at once and told to
// nobody; setting `value` before the toggle has started sets that.
#include <functional>

#include "engine/core/Component.h"
#include "engine/reflect/Object.h"
#include "uikit/UIEventReceiver.h"
#include "uikit/UIWidget.h"

namespace uikit {

class UIToggle : public engine::Component, public UIEventReceiver {
 public:
  int group = 0;
  bool startsActive = false;
  bool optionCanBeNone = false;
  engine::Ref<UIWidget> checkmark;
  float duration = 0.15f;
  std::function<void(bool)> onChange;

  bool value() const { return started_ ? isOn_ : startsActive; }
  void SetValue(bool on);

  // The toggle of `group` that is on, or nullptr.
  static UIToggle* GetActiveToggle(int group);

  void OnClick() override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Apply(bool on, bool notify, bool instant);
  void TurnOthersOff();
  void ShowMark(bool instant);

  bool isOn_ = false;
  bool started_ = false;
};

}  // namespace uikit
