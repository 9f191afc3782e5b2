// Describes UISpriteAnimation to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "uikit/UISpriteAnimation.h"

namespace uikit {

void RegisterUISpriteAnimation(engine::ClassRegistry& registry) {
  auto& animation = registry.Class<UISpriteAnimation, engine::Component>("UISpriteAnimation");
  animation.Property("framesPerSecond", &UISpriteAnimation::framesPerSecond, &UISpriteAnimation::SetFramesPerSecond);
  // Goes through the setter, because a new prefix must rebuild the frame list once the animation
  // has begun; writing the member alone would leave the old frames playing.
  animation.Property("namePrefix", &UISpriteAnimation::namePrefix, &UISpriteAnimation::SetNamePrefix);
  // Bound straight to the members: Update and Show read them afresh each time, so a change needs
  // no further step.
  animation.Field("loop", &UISpriteAnimation::loop);
  animation.Field("snap", &UISpriteAnimation::snap);
  animation.Field("ignoreTimeScale", &UISpriteAnimation::ignoreTimeScale);
  animation.Field("onFinished", &UISpriteAnimation::onFinished);
  // These three have getters only; playback is moved through the methods below.
  animation.Property("isPlaying", &UISpriteAnimation::isPlaying);
  animation.Property("frames", &UISpriteAnimation::frames);
  animation.Property("frameIndex", &UISpriteAnimation::frameIndex);
  animation.Method("Play", &UISpriteAnimation::Play);
  animation.Method("Pause", &UISpriteAnimation::Pause);
  animation.Method("ResetToBeginning", &UISpriteAnimation::ResetToBeginning);
  animation.Method("RebuildSpriteList", &UISpriteAnimation::RebuildSpriteList);
}

}  // namespace uikit
