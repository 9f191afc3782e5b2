#pragma once
// A full-screen story video: plays a resource by name, offers a skip button
// that hides itself after a few seconds, asks before skipping, and reports
// to one script callback: 1 started, 4 finished (ran to its end or was
// skipped), 6 failed, each with whether the user chose to skip.
#include <functional>
#include <string>

#include "engine/anim/Animation.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/video/VideoPlayer.h"

namespace Holmfast {

class VideoPlay final : public engine::Component {
 public:
  using StateFunc = std::function<void(int state, bool skipped)>;
  static constexpr int kStarted = 1, kFinished = 4, kError = 6;
  static constexpr float kJumpBtnShowSeconds = 3;

  // Set in the scene; any of the objects may be missing.
  bool _isDebug = false;
  engine::Ref<engine::GameObject> _window;
  engine::Ref<engine::VideoPlayer> _mediaPlayer;
  engine::Ref<engine::GameObject> _chooseBox;
  engine::Ref<engine::Animation> _animtion;  // the skip button's "show" and "hide"

  float jumpBtnAutoHideTime = kJumpBtnShowSeconds;
  StateFunc m_stateFunc;
  bool _jumpBtnShowStatus = false;
  bool _isClickJump = false;

  void Play(const std::string& name, StateFunc stateFunc);
  void SwitchJumpBtmShowStatus();
  void onClickContinue();
  void onClickChooseBoxYes();
  void onClickChooseBoxNo();
  void onFinished();
  void onStarted();
  void onErrorReceived();
  void onLoopPointReached();

  // The address `name` is played from.
  static std::string AddressOf(const std::string& name);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Report(int state);
  void SetChooseBoxOpen(bool open);
};

}  // namespace Holmfast
