#include "engine/audio/AudioSource.h"

#include <AL/alext.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioLibraries.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Called only with a source or a listener on an open device, which opened the library.
const OpenAlFunctions& Al() { return *OpenAlLibrary().IfOpened(); }

float listenerVolume = 1;

// The engine's axes have z pointing away from the viewer; OpenAL's toward it.
void ToAl(Vector3 v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

Vector3 ListenerPosition() {
  auto* listener = Engine::Current().FindComponent<AudioListener>();
  return listener ? listener->transform().position() : Vector3{};
}

float Length(Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    Log::Warning("Can not play a disabled audio source");
    return;
  }
  if (!clip) return;
  time_ = 0;
  state_ = State::Playing;
  if (!source_) source_ = AudioDevice::Get().CreateSource();
  if (!source_) return;
  Al().alSourceStop(source_);
  Al().alSourcei(source_, AL_BUFFER, static_cast<ALint>(clip->deviceBuffer()));
  Sync();
  Al().alSourcePlay(source_);
}

void AudioSource::Stop() {
  state_ = State::Stopped;
  time_ = 0;
  if (source_) Al().alSourceStop(source_);
}

void AudioSource::Pause() {
  if (state_ != State::Playing) return;
  state_ = State::Paused;
  if (source_) Al().alSourcePause(source_);
}

void AudioSource::UnPause() {
  if (state_ != State::Paused) return;
  state_ = State::Playing;
  if (source_) Al().alSourcePlay(source_);
}

float AudioSource::CustomRolloffGain(float distance) const {
  if (customRolloff.empty()) return 1;
  float x = maxDistance > 0 ? distance / maxDistance : 0;
  if (x <= customRolloff.front().distance) return customRolloff.front().gain;
  for (std::size_t i = 1; i < customRolloff.size(); ++i) {
    const RolloffKey &a = customRolloff[i - 1], &b = customRolloff[i];
    if (x <= b.distance)
      return b.distance > a.distance ? a.gain + (b.gain - a.gain) * (x - a.distance) / (b.distance - a.distance)
                                     : b.gain;
  }
  return customRolloff.back().gain;
}

float AudioSource::DistanceToListener() const { return Length(transform().position() - ListenerPosition()); }

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

// The device plays on by itself; the source keeps its own account of the
// time, so that it behaves the same with no device to ask.
void AudioSource::Update() {
  if (state_ != State::Playing || !clip) return;
  time_ += Time::unscaledDeltaTime() * pitch;
  if (time_ < clip->length()) return;
  if (loop && clip->length() > 0)
    time_ = std::fmod(time_, clip->length());
  else
    Stop();
}

void AudioSource::LateUpdate() {
  if (source_ && state_ != State::Stopped) Sync();
}

void AudioSource::Sync() {
  bool spatial = spatialBlend > 0;
  float gain = mute ? 0 : volume;
  ALfloat position[3] = {0, 0, 0};
  if (spatial) ToAl(transform().position(), position);
  Al().alSourcei(source_, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
  Al().alSourcefv(source_, AL_POSITION, position);
  Al().alSourcef(source_, AL_PITCH, pitch);
  Al().alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  Al().alSourcef(source_, AL_REFERENCE_DISTANCE, minDistance);
  Al().alSourcef(source_, AL_MAX_DISTANCE, maxDistance);
  // OpenAL's clamped distance models are the logarithmic and linear modes
  // with minDistance as the reference distance; the custom curve and 2D
  // sources are faded here, with OpenAL's fading off.
  bool alFades = spatial && rolloffMode != AudioRolloffMode::Custom;
  Al().alSourcef(source_, AL_ROLLOFF_FACTOR, alFades ? 1.0f : 0.0f);
  if (alFades) {
    ALint model = rolloffMode == AudioRolloffMode::Linear ? AL_LINEAR_DISTANCE_CLAMPED : AL_INVERSE_DISTANCE_CLAMPED;
    if (AudioDevice::Get().perSourceDistanceModel())
      Al().alSourcei(source_, AL_DISTANCE_MODEL, model);
    else
      Al().alDistanceModel(model);
  }
  if (spatial && rolloffMode == AudioRolloffMode::Custom) gain *= CustomRolloffGain(DistanceToListener());
  Al().alSourcef(source_, AL_GAIN, gain);
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  AudioDevice::DeleteSource(source_);
  source_ = 0;
}

float AudioListener::volume() { return listenerVolume; }

void AudioListener::SetVolume(float volume) {
  listenerVolume = std::clamp(volume, 0.0f, 1.0f);
  if (AudioDevice::IsOpen() && AudioDevice::Get().playing()) Al().alListenerf(AL_GAIN, listenerVolume);
}

void AudioListener::LateUpdate() {
  if (Engine::Current().FindComponent<AudioListener>() != this) return;  // only the first one hears
  // The device opens with the first source that plays, not for a listener alone.
  if (!AudioDevice::IsOpen() || !AudioDevice::Get().playing()) return;
  const Transform& t = transform();
  ALfloat position[3], orientation[6];
  ToAl(t.position(), position);
  ToAl(t.rotation() * Vector3{0, 0, 1}, orientation);
  ToAl(t.rotation() * Vector3{0, 1, 0}, orientation + 3);
  Al().alListenerfv(AL_POSITION, position);
  Al().alListenerfv(AL_ORIENTATION, orientation);
  Al().alListenerf(AL_GAIN, listenerVolume);
}

}  // namespace engine
