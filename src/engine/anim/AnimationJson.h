#pragma once
// The text form of animation clips and animator controllers (JSON), so that
// a bundle can carry them; docs/rendering.md describes it. A text that is
// not in the form is refused whole: nullptr, and `error` says where and why
// ("curves[2].keys[1]: a key is [time, value] or [time, value, inTangent, outTangent]").
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"

namespace engine {

std::shared_ptr<AnimationClip> ParseAnimationClip(std::string_view text, std::string& error);

// The clip of that name from elsewhere (another asset of the bundle), or nullptr.
using AnimationClipResolver = std::function<std::shared_ptr<const AnimationClip>(std::string_view name)>;

// States name their clips among the controller's own "clips", then through `resolve`.
std::shared_ptr<AnimatorController> ParseAnimatorController(std::string_view text, std::string& error,
                                                            const AnimationClipResolver& resolve = {});

}  // namespace engine
