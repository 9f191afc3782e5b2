#pragma once
// Plays a video file into a texture: the file is read through the loader
// (file:// and jar: URLs alike), decoded on a worker thread a few frames
// ahead, and shown by the frame loop, whose unscaled time is the video's
// clock. The sound, decoded whole before playback starts, plays through an
// AudioSource on the same object.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/video/VideoTexture.h"

namespace engine {

class LoadRequest;

class VideoPlayer : public Component {
 public:
  VideoPlayer();
  ~VideoPlayer() override;

  std::string url;
  // Shows the picture as its main texture (a UI texture's material, or a quad's).
  std::shared_ptr<Material> targetMaterial;

  // Loads and prepares `url` if needed, then plays (a paused video resumes).
  void Play();
  void Pause();
  // Ends playback and releases the decoder; the next Play starts from the beginning.
  void Stop();
  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  // Holds a decoder: between preparation and the end, a failure or Stop.
  bool isPrepared() const;
  // Seconds into the video.
  double time() const { return clock_; }
  // As the file states; 0 until prepared.
  double length() const { return length_; }
  // The picture; nullptr until prepared.
  const std::shared_ptr<VideoTexture>& texture() const { return texture_; }

  // Handlers, called on the main thread: playback started, the file could
  // not be read or decoded (once per Play, with the reason), the video ran to its end.
  std::vector<std::function<void()>> started;
  std::vector<std::function<void(const std::string&)>> errorReceived;
  std::vector<std::function<void()>> loopPointReached;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  class Worker;
  enum class State { Idle, Loading, Preparing, Playing, Paused };
  void BeginPlayback();
  void ShowDueFrames();
  void Fail(std::string reason);
  void Release();

  State state_ = State::Idle;
  std::shared_ptr<LoadRequest> request_;
  std::unique_ptr<Worker> worker_;
  std::shared_ptr<VideoTexture> texture_;
  Ref<AudioSource> audio_;  // may go first when the object is destroyed
  double clock_ = 0;
  double length_ = 0;
  bool pauseWhenReady_ = false;
};

}  // namespace engine
