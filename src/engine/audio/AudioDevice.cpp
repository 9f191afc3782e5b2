/*
 * Opens one OpenAL output for the process and creates and deletes buffers and sources on it. The
 * constructor tries the default device, then a loopback device, and otherwise leaves the output at
 * None. That value is what the other methods test before they touch OpenAL, so it also covers the
 * time after Close. PreferLoopback and Silence set flags that are read only during construction,
 * so they must come before the first Get.
 */
#include "engine/audio/AudioDevice.h"

#include <AL/alext.h>

#include <cstdlib>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLibraries.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

AudioDevice* instance = nullptr;
bool preferLoopback = false;
bool silenced = false;

ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }

}  // namespace

AudioDevice& AudioDevice::Get() {
  if (!instance) {
    instance = new AudioDevice();  // kept to the end of the process, like the device
    std::atexit([] { instance->Close(); });
  }
  return *instance;
}

// The context must stop being current before it is destroyed, and must be gone before its device
// is closed. The object itself stays, so late calls to DeleteBuffer and DeleteSource can still
// read its output and do nothing.
void AudioDevice::Close() {
  if (!device_) return;
  al_->alcMakeContextCurrent(nullptr);
  if (context_) al_->alcDestroyContext(static_cast<ALCcontext*>(context_));
  al_->alcCloseDevice(Dev(device_));
  context_ = device_ = nullptr;
  // Clips and sources that outlive the device have nothing left to free.
  output_ = AudioOutput::None;
}

// True once Get has built the object, even if no output could be opened; ask playing() for that.
bool AudioDevice::IsOpen() { return instance != nullptr; }

void AudioDevice::PreferLoopback() { preferLoopback = true; }

void AudioDevice::Silence() { silenced = true; }

AudioDevice::AudioDevice() {
  // The sound library's own lines (no sound card, a back end it cannot load)
  // are printed only when the terminal shows the host's debug lines; a level
  // the user set in the environment is left alone.
  if (Log::ConsoleLevel() > LogType::Debug) setenv("ALSOFT_LOGLEVEL", "0", /*overwrite=*/0);
  if (silenced) return;
  std::string error;
  if (!(al_ = OpenAlLibrary().Get(error))) {
    Log::Warning("Sound: no sound output (" + error + "); sounds are silent");
    return;
  }
  // A failed OpenDefault leaves device_ null, so the loopback attempt starts afresh.
  if (!preferLoopback && OpenDefault()) {
    output_ = AudioOutput::Speakers;
  } else if (OpenLoopback()) {
    output_ = AudioOutput::Loopback;
    if (!preferLoopback) Log::Warning("Sound: no sound device; sounds are mixed silently");
  } else {
    Log::Warning("Sound: no sound output; sounds are silent");
    return;
  }
  // This query needs a current context, which a successful open has just made.
  perSourceDistanceModel_ = al_->alIsExtensionPresent("AL_EXT_source_distance_model");
  if (perSourceDistanceModel_) al_->alEnable(AL_SOURCE_DISTANCE_MODEL);
}

// Takes over device_: on failure it closes the device and clears the pointer, so callers have
// nothing to undo.
bool AudioDevice::MakeContext(const int* attributes) {
  ALCcontext* context = al_->alcCreateContext(Dev(device_), attributes);
  if (!context || !al_->alcMakeContextCurrent(context)) {
    if (context) al_->alcDestroyContext(context);
    al_->alcCloseDevice(Dev(device_));
    device_ = nullptr;
    return false;
  }
  context_ = context;
  return true;
}

bool AudioDevice::OpenDefault() {
  device_ = al_->alcOpenDevice(nullptr);
  return device_ && MakeContext(nullptr);
}

bool AudioDevice::OpenLoopback() {
  // A null device asks about the library itself, as no device is open yet.
  if (!al_->alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(al_->alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(al_->alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !render) return false;
  device_ = open(nullptr);
  if (!device_) return false;
  // Name and value pairs ended by 0. Stereo floats must match what Mix allocates, two floats per
  // frame.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, kMixRate, 0};
  if (!MakeContext(attributes)) return false;
  render_ = reinterpret_cast<void (*)(void*, void*, int)>(render);
  return true;
}

// Each call advances playback by the frames it mixes: 441 frames return 882 floats and move the
// sound on by 10 ms at 44100 Hz.
std::vector<float> AudioDevice::Mix(int frames) {
  std::vector<float> out;
  if (output_ != AudioOutput::Loopback || frames <= 0) return out;
  out.resize(static_cast<std::size_t>(frames) * 2);
  render_(device_, out.data(), frames);
  return out;
}

unsigned AudioDevice::CreateBuffer(const AudioClip& clip) {
  if (!playing()) return 0;
  ALuint buffer = 0;
  al_->alGenBuffers(1, &buffer);
  // The size is in bytes: 1000 stereo frames are 2000 samples, so 4000 bytes.
  al_->alBufferData(buffer, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.pcm().data(),
               static_cast<ALsizei>(clip.pcm().size() * sizeof(std::int16_t)), clip.frequency());
  if (al_->alGetError() != AL_NO_ERROR) {
    Log::Error("Sound: the device refused the clip " + clip.name);
    al_->alDeleteBuffers(1, &buffer);
    return 0;
  }
  return buffer;
}

// Tests instance instead of calling Get, so that deleting never opens a device.
void AudioDevice::DeleteBuffer(unsigned buffer) {
  if (instance && instance->playing() && buffer) instance->al_->alDeleteBuffers(1, &buffer);
}

unsigned AudioDevice::CreateSource() {
  if (!playing()) return 0;
  ALuint source = 0;
  al_->alGenSources(1, &source);
  return al_->alGetError() == AL_NO_ERROR ? source : 0;
}

void AudioDevice::DeleteSource(unsigned source) {
  if (instance && instance->playing() && source) instance->al_->alDeleteSources(1, &source);
}

}  // namespace engine
