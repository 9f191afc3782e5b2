#pragma once
// Tweens: a value moved from `from` to `to` over `duration` seconds after
// `delay`, eased by `method`, once, looping or back and forth. They run in
// unscaled time unless ignoreTimeScale is false, so that a paused game's
// UI still moves. A tween that ends disables itself and calls onFinished.
// Begin(object, duration, to) is the usual start: it adds the tween when
// the object has none and plays it from the object's current value.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/RenderMath.h"

namespace uikit {

class UITweener : public engine::Component {
 public:
  enum class Style { Once, Loop, PingPong };
  enum class Method { Linear, EaseIn, EaseOut, EaseInOut };

  Style style = Style::Once;
  Method method = Method::Linear;
  float duration = 1;
  float delay = 0;
  bool ignoreTimeScale = true;
  std::function<void()> onFinished;

  // From 0 (at `from`) to 1 (at `to`), before easing.
  float tweenFactor() const { return factor_; }
  bool isForward() const { return forward_; }
  void PlayForward() { Play(true); }
  void PlayReverse() { Play(false); }
  void Play(bool forward);
  // Back to the start of the current direction, waiting out the delay again.
  void ResetToBeginning();
  // Applies the tween at `factor` (0 to 1, before easing).
  void Sample(float factor);

 protected:
  void Update() override;
  // Sets the value for an eased factor.
  virtual void OnUpdate(float eased) = 0;

  template <class T>
  static T* BeginOn(engine::GameObject* object, float duration);

 private:
  float Ease(float factor) const;

  float factor_ = 0;
  float waited_ = 0;
  bool forward_ = true;
};

class TweenPosition : public UITweener {
 public:
  engine::Vector3 from, to;
  bool worldSpace = false;
  static TweenPosition* Begin(engine::GameObject* object, float duration, engine::Vector3 position);

 protected:
  void OnUpdate(float eased) override;
};

class TweenScale : public UITweener {
 public:
  engine::Vector3 from = engine::Vector3::One(), to = engine::Vector3::One();
  static TweenScale* Begin(engine::GameObject* object, float duration, engine::Vector3 scale);

 protected:
  void OnUpdate(float eased) override;
};

// The alpha of the widget on the object, or of its panel when it is one.
class TweenAlpha : public UITweener {
 public:
  float from = 1, to = 1;
  static TweenAlpha* Begin(engine::GameObject* object, float duration, float alpha);
  float value() const;

 protected:
  void OnUpdate(float eased) override;
};

// The colour of the widget on the object.
class TweenColor : public UITweener {
 public:
  engine::Color from = engine::Color::White(), to = engine::Color::White();
  static TweenColor* Begin(engine::GameObject* object, float duration, engine::Color color);
  engine::Color value() const;

 protected:
  void OnUpdate(float eased) override;
};

// Springs the object's position towards a target: each frame a share of
// the remaining way (1 - e^(-strength * dt)), until within 0.01 units.
class SpringPosition : public engine::Component {
 public:
  engine::Vector3 target;
  float strength = 10;
  bool worldSpace = false;
  bool ignoreTimeScale = true;
  std::function<void()> onFinished;

  static SpringPosition* Begin(engine::GameObject* object, engine::Vector3 position, float strength);

 protected:
  void Update() override;
};

template <class T>
T* UITweener::BeginOn(engine::GameObject* object, float duration) {
  T* tween = object->GetComponent<T>();
  if (!tween) tween = object->AddComponent<T>();
  tween->style = Style::Once;
  tween->duration = duration;
  tween->delay = 0;
  tween->factor_ = 0;
  tween->waited_ = 0;
  tween->forward_ = true;
  tween->SetEnabled(true);
  return tween;
}

}  // namespace uikit
