#pragma once
// Plays the UISprite on its object frame by frame: the frames are the
// sprites of the sprite's atlas whose names start with `namePrefix`, in name
// order, shown `framesPerSecond` a second. A looping animation starts again
// after its last frame; one that does not loop stops on its last frame once
// that frame's time is up, and calls onFinished. With `snap` the sprite
// takes each frame's pixel size (MakePixelPerfect). It runs in unscaled time
// unless ignoreTimeScale is false, as the tweens do, so a paused game's UI
// still plays.
//
// The first frame shows at the animation's first update; from then on the
// frame shown is the one the elapsed time has reached, however long a frame
// was, so frames are exact on any clock.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace uikit {

class UIAtlas;
class UISprite;

class UISpriteAnimation : public engine::Component {
 public:
  // 0 or less holds the current frame.
  int framesPerSecond() const { return framesPerSecond_; }
  void SetFramesPerSecond(int fps) { framesPerSecond_ = fps; }
  const std::string& namePrefix() const { return namePrefix_; }
  // A new prefix takes its frames from the start.
  void SetNamePrefix(const std::string& prefix);

  bool loop = true;
  bool snap = true;
  bool ignoreTimeScale = true;
  std::function<void()> onFinished;

  bool isPlaying() const { return playing_; }
  int frames() const { return static_cast<int>(frames_.size()); }
  // The frame shown, from 0.
  int frameIndex() const { return index_; }

  // Goes on from the frame shown; an animation that has finished starts again.
  void Play();
  void Pause() { playing_ = false; }
  // Shows the first frame now; playing or paused as before.
  void ResetToBeginning();
  // Reads the frames from the atlas again, after its sprites changed; the
  // animation starts from its first frame.
  void RebuildSpriteList();

 protected:
  void Update() override;

 private:
  UISprite* Sprite() const;
  void Show();

  int framesPerSecond_ = 30;
  std::string namePrefix_;
  std::vector<std::string> frames_;
  const UIAtlas* framesOf_ = nullptr;  // the atlas frames_ was read from
  int index_ = 0;
  double elapsed_ = 0;  // into the frame shown, in seconds
  bool playing_ = true;
  bool finished_ = false;
  bool begun_ = false;
};

}  // namespace uikit
