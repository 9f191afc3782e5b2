/*
 * Plays a video by moving through Idle, Loading, Preparing, Playing and Paused on the main thread
 * while a Worker decodes on its own thread. Update turns the loaded bytes into a Worker, waits for
 * its first decoded picture, then advances a clock that decides which queued frames are due. Pixel
 * buffers circulate: from the worker through the queue to the texture, whose previous buffer goes
 * back through a spare list. Stop, failure, the end of the video and destruction all go through
 * Release.
 */
#include "engine/video/VideoPlayer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/Loader.h"

namespace engine {

// Decodes on its own thread, keeping a few frames ready for the main thread.
class VideoPlayer::Worker {
 public:
  explicit Worker(std::shared_ptr<const std::vector<std::uint8_t>> bytes)
      : thread_([this, bytes = std::move(bytes)]() mutable { Run(std::move(bytes)); }) {}
  ~Worker() {
    {
      // Set under the lock so that the worker cannot test quit_, miss the notification and then
      // sleep for good, which would leave join waiting.
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  // Main thread, under no lock of its own: what the worker has reached.
  struct Status {
    bool ready = false, ended = false, failed = false;
    std::string error;
  };
  Status status() {
    std::lock_guard lock(mutex_);
    return {ready_, ended_, failed_, error_};
  }
  // Set once ready, not changed after.
  int width = 0, height = 0, frequency = 0;
  double duration = 0;
  std::vector<std::int16_t> pcm;

  // The earliest ready frame when it is due at `time`, swapped into `texture`.
  bool TakeDue(double time, VideoTexture& texture) {
    {
      std::lock_guard lock(mutex_);
      // Callers repeat this until it returns false: with frames at 0, 0.04 and 0.08 and a time of
      // 0.05, the first two are taken and the texture is left with the one from 0.04.
      if (ready_frames_.empty() || ready_frames_.front().time > time) return false;
      texture.Swap(ready_frames_.front());
      // After the swap this frame carries the texture's previous pixels, which Run hands to the
      // decoder as its next buffer.
      spare_.push_back(std::move(ready_frames_.front()));
      ready_frames_.pop_front();
    }
    wake_.notify_all();
    return true;
  }
  bool drained() {
    std::lock_guard lock(mutex_);
    return ready_frames_.empty();
  }

 private:
  static constexpr std::size_t kFramesAhead = 3;

  void Run(std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    std::string error;
    auto decoder = VideoDecoder::Open(std::move(bytes), error);
    if (decoder) {
      width = decoder->width();
      height = decoder->height();
      duration = decoder->duration();
      pcm = decoder->DecodeAudio(frequency, error);
    }
    if (!decoder || !error.empty()) return Fail(error);
    // Ready with the first picture, so that playback starts showing it.
    VideoFrame frame;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return quit_ || ready_frames_.size() < kFramesAhead; });
        if (quit_) return;
        if (!spare_.empty()) {
          frame = std::move(spare_.back());
          spare_.pop_back();
        }
      }
      // Decoding runs without the lock, so the main thread can take frames and read the status
      // meanwhile.
      const auto result = decoder->Next(frame, error);
      std::lock_guard lock(mutex_);
      // Set under the lock after the size, duration and sound were written, so the main thread may
      // read those without locking once status() has reported ready.
      ready_ = true;
      if (result == VideoDecoder::Result::Error) return Finish(error);
      if (result == VideoDecoder::Result::End) return Finish("");
      ready_frames_.push_back(std::move(frame));
    }
  }
  void Fail(const std::string& error) {
    std::lock_guard lock(mutex_);
    Finish(error);
  }
  // Under the lock.
  void Finish(const std::string& error) {
    // An empty error stands for a normal end, so exactly one of failed_ and ended_ becomes true.
    failed_ = !error.empty();
    ended_ = !failed_;
    error_ = error;
  }

  // Guards the queue, the spare buffers, the flags and error_.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<VideoFrame> ready_frames_;
  std::vector<VideoFrame> spare_;
  bool ready_ = false, ended_ = false, failed_ = false, quit_ = false;
  std::string error_;
  std::thread thread_;  // last: starts once everything it uses exists
};

// Defined here, not in the header, because unique_ptr<Worker> needs the complete Worker type to
// destroy it.
VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

bool VideoPlayer::isPrepared() const { return worker_ != nullptr; }

void VideoPlayer::Play() {
  // While loading or preparing, this is all Play does: it cancels an earlier Pause.
  pauseWhenReady_ = false;
  switch (state_) {
    case State::Idle:
      clock_ = 0;
      state_ = State::Loading;
      request_ = Loader::Load(url);
      break;
    case State::Paused:
      state_ = State::Playing;
      if (auto* audio = audio_.get()) audio->UnPause();
      break;
    default:
      break;
  }
}

void VideoPlayer::Pause() {
  if (state_ == State::Playing) {
    state_ = State::Paused;
    if (auto* audio = audio_.get()) audio->Pause();
  } else if (state_ == State::Loading || state_ == State::Preparing) {
    pauseWhenReady_ = true;
  }
}

void VideoPlayer::Stop() {
  Release();
  clock_ = 0;
}

// Dropping the worker joins its thread. The texture, clock_ and length_ are kept, so the last
// picture and time stay readable afterwards.
void VideoPlayer::Release() {
  state_ = State::Idle;
  request_.reset();
  worker_.reset();
  if (auto* audio = audio_.get()) audio->Stop();
}

void VideoPlayer::Fail(std::string reason) {
  Release();  // `reason` is a copy: it may have come from the request released here
  Log::Error("VideoPlayer " + url + ": " + reason);
  // Runs over a copy because a handler may change the list; the player is already Idle, so a
  // handler may call Play again.
  for (auto& handler : std::vector(errorReceived)) handler(reason);
}

void VideoPlayer::Update() {
  if (state_ == State::Loading) {
    if (!request_->isDone()) return;
    if (!request_->error().empty()) return Fail(request_->error());
    // The bytes get a shared owner of their own, so the request can be dropped before decoding
    // begins.
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(request_->bytes());
    request_.reset();
    worker_ = std::make_unique<Worker>(std::move(bytes));
    state_ = State::Preparing;
  }
  if (state_ == State::Preparing) {
    auto status = worker_->status();
    // Tested before ready, since an error on the first frame sets both.
    if (status.failed) return Fail(status.error);
    if (!status.ready) return;
    BeginPlayback();
    return;
  }
  if (state_ != State::Playing) return;
  clock_ += Time::unscaledDeltaTime();
  ShowDueFrames();
}

void VideoPlayer::BeginPlayback() {
  length_ = worker_->duration;
  if (!texture_ || texture_->width() != worker_->width || texture_->height() != worker_->height)
    texture_ = std::make_shared<VideoTexture>(worker_->width, worker_->height);
  if (targetMaterial) targetMaterial->SetMainTexture(texture_);
  if (!worker_->pcm.empty()) {
    auto* audio = audio_.get();
    if (!audio) {
      audio = gameObject()->GetComponent<AudioSource>();
      if (!audio) audio = gameObject()->AddComponent<AudioSource>();
      audio->playOnAwake = false;
      audio_ = audio;
    }
    // The samples can be moved out because the worker no longer touches pcm once it is ready.
    audio->clip = std::make_shared<AudioClip>(url, 2, worker_->frequency, std::move(worker_->pcm));
    audio->Play();
  }
  state_ = State::Playing;
  ShowDueFrames();
  for (auto& handler : std::vector(started)) handler();
  // A handler may have stopped the video or called Play, so both conditions are read only now.
  if (pauseWhenReady_ && state_ == State::Playing) Pause();
}

void VideoPlayer::ShowDueFrames() {
  while (worker_ && worker_->TakeDue(clock_, *texture_)) {
  }
  // Queued frames are shown before a decoding error is reported. At a normal end the last picture
  // stays until the clock reaches the stated length: a final frame at 9.96 of a 10 second video is
  // held until 10.
  if (!worker_ || !worker_->drained()) return;
  auto status = worker_->status();
  if (status.failed) return Fail(status.error);
  if (!status.ended || clock_ < length_) return;
  // Released before the handlers run, so that one of them can call Play to loop the video.
  Release();
  for (auto& handler : std::vector(loopPointReached)) handler();
}

void VideoPlayer::OnDestroy() { Release(); }

}  // namespace engine
