#pragma once
// Describes the tweens (UITweener, TweenPosition, TweenScale, TweenAlpha,
// TweenColor) and SpringPosition to the class registry.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterUITweener(engine::ClassRegistry& registry);

}  // namespace uikit
