#pragma once
// Sound in the scene: an AudioSource plays a clip from its object's place,
// an AudioListener hears from its object's place (the first active one
// counts). The sound device opens when the first source is enabled.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

// How a 3D source fades with distance from the listener; numbered as
// scripts know them.
enum class AudioRolloffMode {
  // minDistance / distance beyond minDistance; no further fading beyond maxDistance.
  Logarithmic = 0,
  // From 1 at minDistance straight down to 0 at maxDistance.
  Linear = 1,
  // The source's customRolloff curve.
  Custom = 2,
};

// A point of the custom roll-off curve: the gain at a distance given as a
// fraction of maxDistance.
struct RolloffKey {
  float distance;
  float gain;
};

class AudioSource final : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool mute = false;
  // Plays the clip when the source is enabled.
  bool playOnAwake = true;
  // 0: heard as if at the listener, whatever the distance (2D); above 0:
  // placed at its transform and faded by the roll-off (3D).
  float spatialBlend = 0;
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
  float minDistance = 1;
  float maxDistance = 500;
  // Piecewise linear between keys in order of distance; flat beyond the ends.
  std::vector<RolloffKey> customRolloff{{0, 1}, {1, 0}};

  // From the start of the clip. An inactive source does not play (a warning).
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const { return state_ == State::Playing; }
  // Seconds into the clip.
  float time() const { return time_; }

  // The custom curve's gain at `distance` in world units.
  float CustomRolloffGain(float distance) const;
  // The device's source; 0 without an output or before the first play.
  unsigned deviceSource() const { return source_; }

 protected:
  void OnEnable() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  enum class State { Stopped, Playing, Paused };
  void Sync();
  float DistanceToListener() const;

  State state_ = State::Stopped;
  float time_ = 0;
  unsigned source_ = 0;
};

class AudioListener final : public Component {
 public:
  // The gain of everything heard, 0 to 1.
  static float volume();
  static void SetVolume(float volume);

 protected:
  void LateUpdate() override;
};

}  // namespace engine
