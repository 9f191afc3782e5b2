/*
 * Shows start-up progress through whichever widgets the layout supplied. Awake makes the component
 * the client's current indicator, and the static Show forwards to it, so callers need no reference
 * of their own. Update steps the running icon on its own timer, independently of progress.
 */
#include "ui/TouchLoading.h"

#include <cmath>
#include <limits>

#include "engine/core/ClientContext.h"
#include "engine/core/Engine.h"

namespace Holmfast {
namespace {

struct IndicatorInUse {
  engine::Ref<TouchLoading> value;
};

// ⌊pro × 100⌋ in float arithmetic, so 0.29 shows 29 as the player expects
// (in double it would be 28.999…); out-of-range values do not overflow.
std::int64_t Percent(float pro) {
  float scaled = std::floor(pro * 100.0f);
  // Tested first because NaN fails both range comparisons and would reach the integer cast, where
  // its result is undefined.
  if (std::isnan(scaled)) return 0;
  constexpr float limit = 1e15f;
  if (scaled > limit) return static_cast<std::int64_t>(limit);
  if (scaled < -limit) return static_cast<std::int64_t>(-limit);
  return static_cast<std::int64_t>(scaled);
}

}  // namespace

engine::Ref<TouchLoading>& TouchLoading::Instance() {
  // Held by the client context rather than in a static variable, so each context has its own
  // indicator.
  return engine::ClientContext::Current().Get<IndicatorInUse>().value;
}

void TouchLoading::Set(float pro, const std::string& cue) {
  uikit::UISprite* progress = m_progress.get();
  if (!progress) return;
  progress->SetFillAmount(pro);
  uikit::UILabel* text = m_text.get();
  if (!text) return;
  text->SetText(cue);
  uikit::UILabel* percent = m_progress_text.get();
  if (!percent) return;
  percent->SetText(std::to_string(Percent(pro)) + "%");
}

void TouchLoading::Show(float pro, const std::string& cue) {
  if (TouchLoading* loading = Instance().get()) loading->Set(pro, cue);
}

void TouchLoading::Awake() {
  Instance() = engine::Ref<TouchLoading>(this);
  Set(0, LoadingCue::VerifyLocalVersion);
}

void TouchLoading::Update() {
  uikit::UISprite* icon = m_icon.get();
  if (!icon) return;
  m_timer += engine::Time::deltaTime();
  if (m_timer < m_iconStep) return;
  // Wraps before use: with a count of 7, index 8 becomes 1 and the names run from "run1" to
  // "run7".
  if (m_iconSpIndex > m_iconCount) m_iconSpIndex = 1;
  icon->SetSpriteName("run" + std::to_string(m_iconSpIndex));
  // Time beyond the step is dropped: with frames of 0.04 s and a step of 0.1 s, the icon changes
  // at 0.12 s and counts from zero again.
  m_timer = 0;
  ++m_iconSpIndex;
}

}  // namespace Holmfast
