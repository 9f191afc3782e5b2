// Describes the tweens (UITweener, TweenPosition, TweenScale, TweenAlpha,
// TweenColor) and SpringPosition to the class registry.
#include "engine/reflect/ClassRegistry.h"
#include "uikit/UITweener.h"

namespace uikit {

// UITweener comes first and is named as the base of the four tweens, which add their own ends and
// Begin.
void RegisterUITweener(engine::ClassRegistry& registry) {
  auto& tween = registry.Class<UITweener, engine::Component>("UITweener");
  // The numbers repeat the order of the C++ enumerators, so a change to either enum must be made
  // here too.
  tween.Enum("Style", {{"Once", 0}, {"Loop", 1}, {"PingPong", 2}});
  tween.Enum("Method", {{"Linear", 0}, {"EaseIn", 1}, {"EaseOut", 2}, {"EaseInOut", 3}});
  tween.Field("style", &UITweener::style);
  tween.Field("method", &UITweener::method);
  // Update reads duration each time, so raising it from 1 to 2 midway halves the speed and leaves
  // the factor where it is.
  tween.Field("duration", &UITweener::duration);
  tween.Field("delay", &UITweener::delay);
  tween.Field("ignoreTimeScale", &UITweener::ignoreTimeScale);
  tween.Field("onFinished", &UITweener::onFinished);
  // Getters only: scripts steer progress and direction through the methods below.
  tween.Property("tweenFactor", &UITweener::tweenFactor);
  tween.Property("isForward", &UITweener::isForward);
  tween.Method("PlayForward", &UITweener::PlayForward);
  tween.Method("PlayReverse", &UITweener::PlayReverse);
  tween.Method("Play", &UITweener::Play);
  tween.Method("ResetToBeginning", &UITweener::ResetToBeginning);
  tween.Method("Sample", &UITweener::Sample);

  auto& position = registry.Class<TweenPosition, UITweener>("TweenPosition");
  position.Field("from", &TweenPosition::from);
  position.Field("to", &TweenPosition::to);
  position.Field("worldSpace", &TweenPosition::worldSpace);
  // Begin sets style, duration and delay, so a script changes those on the tween it returns, not
  // beforehand.
  position.Static("Begin", &TweenPosition::Begin);

  auto& scale = registry.Class<TweenScale, UITweener>("TweenScale");
  scale.Field("from", &TweenScale::from);
  scale.Field("to", &TweenScale::to);
  scale.Static("Begin", &TweenScale::Begin);

  auto& alpha = registry.Class<TweenAlpha, UITweener>("TweenAlpha");
  alpha.Field("from", &TweenAlpha::from);
  alpha.Field("to", &TweenAlpha::to);
  // Reads the widget or panel itself, not a point computed between from and to.
  alpha.Property("value", &TweenAlpha::value);
  alpha.Static("Begin", &TweenAlpha::Begin);

  auto& color = registry.Class<TweenColor, UITweener>("TweenColor");
  color.Field("from", &TweenColor::from);
  color.Field("to", &TweenColor::to);
  color.Property("value", &TweenColor::value);
  color.Static("Begin", &TweenColor::Begin);

  // Derives from Component, not UITweener, so ignoreTimeScale and onFinished are described again
  // here.
  auto& spring = registry.Class<SpringPosition, engine::Component>("SpringPosition");
  spring.Field("target", &SpringPosition::target);
  spring.Field("strength", &SpringPosition::strength);
  spring.Field("worldSpace", &SpringPosition::worldSpace);
  spring.Field("ignoreTimeScale", &SpringPosition::ignoreTimeScale);
  spring.Field("onFinished", &SpringPosition::onFinished);
  spring.Static("Begin", &SpringPosition::Begin);
}

}  // namespace uikit
