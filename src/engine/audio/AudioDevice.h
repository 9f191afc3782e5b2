#pragma once
// The process's sound output on OpenAL Soft, opened on first use and kept
// until the process ends. Main thread.
//
// It opens the default device. Where there is none (a machine without a
// sound card, a server, CI) it mixes into a loopback device instead, which
// mixes only when asked to (Mix): nothing is heard and everything else
// works. Where that fails too, sounds are silent. Either fallback logs one
// warning; none fails the program.
#include <vector>

namespace engine {

class AudioClip;
struct OpenAlFunctions;

enum class AudioOutput { None, Speakers, Loopback };

class AudioDevice {
 public:
  static AudioDevice& Get();
  static bool IsOpen();
  // Before first use: mix into the loopback device even where a device
  // exists (measurements, tests, headless runs).
  static void PreferLoopback();
  // Before first use: no output at all, and OpenAL not even opened (a run
  // that draws nothing plays nothing either); sounds are silent.
  static void Silence();

  AudioOutput output() const { return output_; }
  bool playing() const { return output_ != AudioOutput::None; }
  // Loopback only: mixes the next `frames` sample frames of everything that
  // plays, as interleaved stereo floats at mixRate(); empty otherwise.
  std::vector<float> Mix(int frames);
  int mixRate() const { return kMixRate; }

  // OpenAL names; 0 (and nothing done) without an output.
  unsigned CreateBuffer(const AudioClip& clip);
  static void DeleteBuffer(unsigned buffer);
  unsigned CreateSource();
  static void DeleteSource(unsigned source);
  // Whether each source can have its own distance model; without it the
  // last one set applies to all.
  bool perSourceDistanceModel() const { return perSourceDistanceModel_; }

 private:
  AudioDevice();
  bool OpenDefault();
  bool OpenLoopback();
  bool MakeContext(const int* attributes);
  // At the end of the process.
  void Close();

  static constexpr int kMixRate = 44100;
  const OpenAlFunctions* al_ = nullptr;  // OpenAL, opened with the device
  AudioOutput output_ = AudioOutput::None;
  void* device_ = nullptr;
  void* context_ = nullptr;
  bool perSourceDistanceModel_ = false;
  void (*render_)(void*, void*, int) = nullptr;
};

}  // namespace engine
