/*
 * Plays a video and turns player events and button clicks into calls of one callback. Awake
 * subscribes to the player, Play stores the callback and starts a file, and the handlers end in
 * Report, which adds the skip flag. Natural end and confirmed skip both pass through onFinished,
 * which also hides the window.
 */
#include "effects/VideoPlay.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "host/AppConst.h"
#include "patch/GlobalPath.h"

namespace Holmfast {

void VideoPlay::Awake() {
  if (auto* player = _mediaPlayer.get()) {
    // The player holds these handlers, so they test a Ref instead of relying on a bare `this`.
    engine::Ref<VideoPlay> self(this);
    player->started.push_back([self] { if (self) self->onStarted(); });
    player->errorReceived.push_back([self](const std::string&) { if (self) self->onErrorReceived(); });
    player->loopPointReached.push_back([self] { if (self) self->onLoopPointReached(); });
  }
  jumpBtnAutoHideTime = kJumpBtnShowSeconds;
  if (_isDebug) {
    _isClickJump = false;
    // Debug playback starts without a caller, so the callback does nothing.
    m_stateFunc = [](int, bool) {};
    if (auto* player = _mediaPlayer.get()) player->Play();
  }
  if (auto* box = _chooseBox.get()) box->SetActive(false);
}

std::string VideoPlay::AddressOf(const std::string& name) {
  if (AppConst::Settings().LoadOrilRes) return "file://" + engine::Application::dataPath() + "/ArtRes/" + name;
  return GlobalPath::GetRelPath(name);
}

void VideoPlay::Play(const std::string& name, StateFunc stateFunc) {
  _isClickJump = false;
  // Stored before the player starts, so that its started event reaches the new callback. Without a
  // player the callback is kept but nothing is played or reported here.
  m_stateFunc = std::move(stateFunc);
  auto* player = _mediaPlayer.get();
  if (!player) return;
  const std::string address = AddressOf(name);
  engine::Log::Info("mp4 res path=" + address);
  player->Stop();
  player->url = address;
  player->Play();
}

void VideoPlay::Update() {
  // Counts only while the button is shown. From 3 seconds with frames of 0.5, the sixth frame
  // hides it.
  if (!_jumpBtnShowStatus || jumpBtnAutoHideTime <= 0) return;
  jumpBtnAutoHideTime -= engine::Time::deltaTime();
  if (jumpBtnAutoHideTime <= 0) {
    SwitchJumpBtmShowStatus();
    jumpBtnAutoHideTime = 0;
  }
}

void VideoPlay::SwitchJumpBtmShowStatus() {
  engine::Log::Info("?");
  auto* animation = _animtion.get();
  if (_jumpBtnShowStatus) {
    if (animation) animation->Play("hide");
  } else {
    if (animation) animation->Play("show");
    // Each showing starts the full countdown again.
    jumpBtnAutoHideTime = kJumpBtnShowSeconds;
  }
  _jumpBtnShowStatus = !_jumpBtnShowStatus;
}

void VideoPlay::SetChooseBoxOpen(bool open) {
  if (auto* box = _chooseBox.get()) box->SetActive(open);
}

void VideoPlay::onClickContinue() {
  auto* box = _chooseBox.get();
  if (!box) return;
  // Acts as a toggle: opening the box pauses the video, closing it resumes.
  const bool open = !box->activeSelf();
  SetChooseBoxOpen(open);
  if (auto* player = _mediaPlayer.get()) open ? player->Pause() : player->Play();
}

void VideoPlay::onClickChooseBoxYes() {
  // Must be set before onFinished, because Report passes the flag on: the callback gets 4 and
  // true.
  _isClickJump = true;
  SetChooseBoxOpen(false);
  if (auto* player = _mediaPlayer.get()) player->Stop();
  onFinished();
}

void VideoPlay::onClickChooseBoxNo() {
  _isClickJump = false;
  SetChooseBoxOpen(false);
  if (auto* player = _mediaPlayer.get()) player->Play();
}

void VideoPlay::onFinished() {
  if (auto* window = _window.get()) window->SetActive(false);
  Report(kFinished);
  engine::Log::Info("onFinished");
}

void VideoPlay::onStarted() { Report(kStarted); }
void VideoPlay::onErrorReceived() { Report(kError); }
void VideoPlay::onLoopPointReached() { onFinished(); }

void VideoPlay::Report(int state) {
  if (m_stateFunc) m_stateFunc(state, _isClickJump);
}

}  // namespace Holmfast
