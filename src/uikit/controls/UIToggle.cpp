#include "uikit/controls/UIToggle.h"

#include <algorithm>
#include <vector>

#include "engine/core/ClientContext.h"
#include "engine/core/GameObject.h"
#include "uikit/UITweener.h"

namespace uikit {
namespace {

// Every toggle that has woken, for its group's one-at-a-time rule: hidden
// ones count too, so a group in a closed tab keeps a single option on.
struct Toggles {
  std::vector<UIToggle*> all;
};

std::vector<UIToggle*>& All() { return engine::ClientContext::Current().Get<Toggles>().all; }

}  // namespace

UIToggle* UIToggle::GetActiveToggle(int group) {
  for (UIToggle* toggle : All())
    if (toggle->group == group && toggle->value()) return toggle;
  return nullptr;
}

void UIToggle::Awake() { All().push_back(this); }

void UIToggle::OnDestroy() { std::erase(All(), this); }

void UIToggle::Start() {
  started_ = true;
  Apply(startsActive, false, true);
}

void UIToggle::SetValue(bool on) {
  if (!started_) {
    startsActive = on;
    if (on) TurnOthersOff();
  } else if (on != isOn_) {
    Apply(on, true, false);
  }
}

void UIToggle::OnClick() {
  if (group != 0 && value() && !optionCanBeNone) return;
  SetValue(!value());
}

void UIToggle::Apply(bool on, bool notify, bool instant) {
  isOn_ = on;
  if (on) TurnOthersOff();
  ShowMark(instant);
  if (!notify) return;
  if (auto tell = onChange) tell(on);
}

void UIToggle::TurnOthersOff() {
  if (group == 0) return;
  // A copy: what the others' onChange does may add or remove toggles.
  for (UIToggle* other : std::vector<UIToggle*>(All()))
    if (other != this && other->group == group && other->value()) other->SetValue(false);
}

void UIToggle::ShowMark(bool instant) {
  UIWidget* mark = checkmark.get();
  if (!mark || !mark->gameObject()) return;
  TweenAlpha::Begin(mark->gameObject(), instant ? 0 : duration, isOn_ ? 1.0f : 0.0f);
}

}  // namespace uikit
