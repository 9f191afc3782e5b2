/*
 * Turns elapsed time into a frame index and hands that frame's name to the sprite on the same
 * object. Update builds the frame list on its first run or when the sprite has another atlas, and
 * afterwards advances index_ by whole frames, keeping the remainder in elapsed_.
 * RebuildSpriteList, ResetToBeginning and the stepping all end in Show, which alone changes the
 * sprite.
 */
#include "uikit/UISpriteAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "uikit/UISprite.h"

namespace uikit {
namespace {

// A frame's time counts as reached this close to its end: frame times of a
// float clock add up a hair short of a whole frame.
constexpr double kFrameTolerance = 1e-4;

}  // namespace

void UISpriteAnimation::SetNamePrefix(const std::string& prefix) {
  if (prefix == namePrefix_) return;
  namePrefix_ = prefix;
  if (begun_) RebuildSpriteList();
}

void UISpriteAnimation::Play() {
  if (finished_) ResetToBeginning();
  playing_ = true;
}

void UISpriteAnimation::ResetToBeginning() {
  index_ = 0;
  elapsed_ = 0;
  finished_ = false;
  Show();
}

void UISpriteAnimation::RebuildSpriteList() {
  frames_.clear();
  UISprite* sprite = Sprite();
  framesOf_ = sprite ? sprite->atlas().get() : nullptr;
  if (framesOf_)
    for (const UISpriteData& s : framesOf_->sprites())
      if (s.name.starts_with(namePrefix_)) frames_.push_back(s.name);
  // Order is by character, so numbers in names need leading zeros: "walk10" sorts before "walk2".
  std::sort(frames_.begin(), frames_.end());
  begun_ = true;
  ResetToBeginning();
}

UISprite* UISpriteAnimation::Sprite() const { return gameObject() ? GetComponent<UISprite>() : nullptr; }

void UISpriteAnimation::Show() {
  UISprite* sprite = Sprite();
  if (!sprite || frames_.empty()) return;
  sprite->SetSpriteName(frames_[static_cast<std::size_t>(index_)]);
  if (snap) sprite->MakePixelPerfect();
}

void UISpriteAnimation::Update() {
  const UISprite* sprite = Sprite();
  if (!sprite) return;
  if (!begun_ || sprite->atlas().get() != framesOf_) {
    RebuildSpriteList();
    return;
  }
  if (!playing_ || frames_.empty() || framesPerSecond_ <= 0) return;
  const engine::Engine& e = engine::Engine::Current();
  elapsed_ += ignoreTimeScale ? e.unscaledDeltaTime() : e.deltaTime();
  const auto steps = static_cast<long long>(std::floor(elapsed_ * framesPerSecond_ + kFrameTolerance));
  if (steps <= 0) return;
  // At 30 frames a second, 0.05 s gives 1.5, so one step and about 0.0167 s carried over. The
  // tolerance can grant a step slightly early, hence the floor at 0.
  elapsed_ = std::max(0.0, elapsed_ - static_cast<double>(steps) / framesPerSecond_);
  const long long reached = index_ + steps;
  const auto count = static_cast<long long>(frames_.size());
  if (!loop && reached >= count) {
    index_ = static_cast<int>(count - 1);
    playing_ = false;
    finished_ = true;
    Show();
    // Called through a copy, since the callback may replace onFinished while it runs.
    if (auto finished = onFinished) finished();
    return;
  }
  index_ = static_cast<int>(reached % count);
  Show();
}

}  // namespace uikit
