/*
 * Moves a factor between 0 and 1 with time and applies it, eased, to a position, scale, alpha or
 * colour. UITweener::Update waits out the delay, advances factor_, lets the style wrap, bounce or
 * stop it, then calls Sample, which passes the eased factor to the subclass's OnUpdate. Each
 * tween's Begin takes the tween from BeginOn, then fills in both ends. SpringPosition stands
 * apart: it keeps no factor and works from the current position at each update.
 */
#include "uikit/UITweener.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "uikit/UIPanel.h"
#include "uikit/UIWidget.h"

namespace uikit {
namespace {

float DeltaTime(bool unscaled) {
  const engine::Engine& e = engine::Engine::Current();
  return unscaled ? e.unscaledDeltaTime() : e.deltaTime();
}

template <class T>
T Lerp(T a, T b, float t);
template <>
float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}
template <>
engine::Vector3 Lerp(engine::Vector3 a, engine::Vector3 b, float t) {
  return a + (b - a) * t;
}
template <>
engine::Color Lerp(engine::Color a, engine::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

// Keeps factor_, so a tween turned round midway goes back from where it is: reversed at 0.3, it
// needs 0.3 of the duration.
void UITweener::Play(bool forward) {
  forward_ = forward;
  SetEnabled(true);
}

void UITweener::ResetToBeginning() {
  factor_ = forward_ ? 0.0f : 1.0f;
  waited_ = 0;
  Sample(factor_);
}

// All curves run from 0 to 1. At f = 0.5 EaseIn gives about 0.29, EaseOut 0.71 and EaseInOut 0.5.
float UITweener::Ease(float f) const {
  constexpr float pi = 3.14159265358979f;
  switch (method) {
    case Method::Linear: return f;
    case Method::EaseIn: return 1 - std::sin(0.5f * pi * (1 - f));
    case Method::EaseOut: return std::sin(0.5f * pi * f);
    case Method::EaseInOut: return 0.5f - 0.5f * std::cos(pi * f);
  }
  return f;
}

void UITweener::Sample(float factor) { OnUpdate(Ease(std::clamp(factor, 0.0f, 1.0f))); }

void UITweener::Update() {
  float dt = DeltaTime(ignoreTimeScale);
  if (waited_ < delay) {
    waited_ += dt;
    if (waited_ < delay) return;
    // Time beyond the delay counts towards the tween: with a delay of 0.5 and 0.6 waited, 0.1 is
    // left.
    dt = waited_ - delay;
  }
  const float step = duration > 0 ? dt / duration : 1.0f;
  factor_ += forward_ ? step : -step;
  bool finished = false;
  switch (style) {
    case Style::Once:
      if (factor_ >= 1 || factor_ <= 0) {
        factor_ = std::clamp(factor_, 0.0f, 1.0f);
        finished = true;
      }
      break;
    case Style::Loop:
      // Keeps the fraction in both directions: 1.25 becomes 0.25, and -0.25 becomes 0.75.
      factor_ -= std::floor(factor_);
      break;
    case Style::PingPong:
      // Back and forth: the factor bounces off 0 and 1.
      while (factor_ > 1 || factor_ < 0) {
        // Going forward, 1.2 becomes 0.8 and the direction flips; a step longer than the duration
        // may bounce more than once.
        factor_ = factor_ > 1 ? 2 - factor_ : -factor_;
        forward_ = !forward_;
      }
      break;
  }
  Sample(factor_);
  if (!finished) return;
  // Disabled before the callback, so that a callback which plays the tween again leaves it
  // enabled.
  SetEnabled(false);
  if (auto f = onFinished) f();
}

void TweenPosition::OnUpdate(float eased) {
  const engine::Vector3 p = Lerp(from, to, eased);
  if (worldSpace)
    transform().SetPosition(p);
  else
    transform().localPosition = p;
}

TweenPosition* TweenPosition::Begin(engine::GameObject* object, float duration, engine::Vector3 position) {
  auto* tween = BeginOn<TweenPosition>(object, duration);
  // Read after BeginOn, as a reused tween may have worldSpace set, and that decides which position
  // is meant.
  tween->from = tween->worldSpace ? object->transform().position() : object->transform().localPosition;
  tween->to = position;
  if (duration <= 0) {
    tween->Sample(1);
    tween->SetEnabled(false);
  }
  return tween;
}

void TweenScale::OnUpdate(float eased) { transform().localScale = Lerp(from, to, eased); }

TweenScale* TweenScale::Begin(engine::GameObject* object, float duration, engine::Vector3 scale) {
  auto* tween = BeginOn<TweenScale>(object, duration);
  tween->from = object->transform().localScale;
  tween->to = scale;
  if (duration <= 0) {
    tween->Sample(1);
    tween->SetEnabled(false);
  }
  return tween;
}

float TweenAlpha::value() const {
  // Same order as in OnUpdate, so the start value is read from what will be written.
  if (auto* widget = GetComponent<UIWidget>()) return widget->alpha();
  if (auto* panel = GetComponent<UIPanel>()) return panel->alpha();
  return 1;
}

void TweenAlpha::OnUpdate(float eased) {
  const float a = Lerp(from, to, eased);
  if (auto* widget = GetComponent<UIWidget>())
    widget->SetAlpha(a);
  else if (auto* panel = GetComponent<UIPanel>())
    panel->SetAlpha(a);
}

TweenAlpha* TweenAlpha::Begin(engine::GameObject* object, float duration, float alpha) {
  auto* tween = BeginOn<TweenAlpha>(object, duration);
  tween->from = tween->value();
  tween->to = alpha;
  if (duration <= 0) {
    tween->Sample(1);
    tween->SetEnabled(false);
  }
  return tween;
}

engine::Color TweenColor::value() const {
  auto* widget = GetComponent<UIWidget>();
  return widget ? widget->color() : engine::Color::White();
}

void TweenColor::OnUpdate(float eased) {
  if (auto* widget = GetComponent<UIWidget>()) widget->SetColor(Lerp(from, to, eased));
}

TweenColor* TweenColor::Begin(engine::GameObject* object, float duration, engine::Color color) {
  auto* tween = BeginOn<TweenColor>(object, duration);
  tween->from = tween->value();
  tween->to = color;
  if (duration <= 0) {
    tween->Sample(1);
    tween->SetEnabled(false);
  }
  return tween;
}

SpringPosition* SpringPosition::Begin(engine::GameObject* object, engine::Vector3 position, float strength) {
  auto* spring = object->GetComponent<SpringPosition>();
  if (!spring) spring = object->AddComponent<SpringPosition>();
  spring->target = position;
  spring->strength = strength;
  // A reused spring must not report the new target to the previous caller.
  spring->onFinished = nullptr;
  spring->SetEnabled(true);
  return spring;
}

void SpringPosition::Update() {
  const float dt = DeltaTime(ignoreTimeScale);
  engine::Transform& t = transform();
  const engine::Vector3 now = worldSpace ? t.position() : t.localPosition;
  // The exponential makes the motion independent of frame rate: two steps of dt leave the same
  // distance as one of 2 * dt.
  engine::Vector3 next = Lerp(now, target, 1 - std::exp(-strength * dt));
  const engine::Vector3 left = target - next;
  const bool arrived = left.x * left.x + left.y * left.y + left.z * left.z < 0.0001f;
  if (arrived) next = target;
  if (worldSpace)
    t.SetPosition(next);
  else
    t.localPosition = next;
  if (!arrived) return;
  SetEnabled(false);
  if (auto f = onFinished) f();
}

}  // namespace uikit
