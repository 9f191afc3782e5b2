/*
 * Checks that sound files decode to interleaved 16-bit samples, or to null with one error line
 * that gives the reason. WAV files are built in memory from a description in which each case
 * changes only what it is about, so their samples can be compared exactly. Ogg Vorbis loses
 * detail, so a generated tone is encoded, decoded and compared by its error instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/ByteOrder.h"
#include "support/EngineFixture.h"
#include "support/OggVorbis.h"
#include "support/Wav.h"

using engine::AudioClip;
using Bytes = std::vector<std::uint8_t>;

namespace {

using testing_support::Pcm16;
using testing_support::Wav;
using testing_support::WavFormat;

class AudioClipTest : public testing_support::EngineFixture {};

TEST_F(AudioClipTest, WavPcmIsDecodedTo16BitSamples) {
  struct Case {
    const char* what;
    WavFormat format;
    int channels, samples;
    std::vector<std::int16_t> pcm;
  };
  // samples counts frames, not values: four stereo values make 2, and three make 1 with the odd
  // value dropped. An 8-bit value v becomes (v - 128) * 256, so 255 gives 127 * 256 = 32512 and 0
  // gives -32768.
  const std::vector<Case> cases = {
      {"16-bit mono", {.data = Pcm16({0, 32767, -32768, -1})}, 1, 4, {0, 32767, -32768, -1}},
      {"16-bit stereo", {.channels = 2, .data = Pcm16({1, -1, 2, -2})}, 2, 2, {1, -1, 2, -2}},
      // 8-bit samples are unsigned around 128.
      {"8-bit mono", {.bits = 8, .data = {128, 255, 0, 129}}, 1, 4, {0, 32512, -32768, 256}},
      {"extensible form", {.data = Pcm16({5, 6}), .extensible = true}, 1, 2, {5, 6}},
      {"padded chunk before the data", {.data = Pcm16({7}), .oddChunkBeforeData = true}, 1, 1, {7}},
      {"a trailing half frame is dropped", {.channels = 2, .data = Pcm16({1, 2, 3})}, 2, 1, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto clip = AudioClip::Decode(Wav(c.format), "beep");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, "beep");
    EXPECT_EQ(clip->channels(), c.channels);
    // No case sets a rate, so this is the one the WAV helper uses by default; the length below is
    // derived from it.
    EXPECT_EQ(clip->frequency(), 8000);
    EXPECT_EQ(clip->samples(), c.samples);
    EXPECT_FLOAT_EQ(clip->length(), c.samples / 8000.0f);
    EXPECT_EQ(clip->pcm(), c.pcm);
  }
}

TEST_F(AudioClipTest, UnreadableFilesGiveNothingAndSayWhy) {
  struct Case {
    const char* what;
    Bytes file;
    const char* error;
  };
  Bytes truncated = Wav({.data = Pcm16({1, 2, 3, 4})});
  // Takes the last 16-bit sample away while the data chunk's header still states the full size.
  truncated.resize(truncated.size() - 2);
  const std::vector<Case> cases = {
      {"not a sound", {'h', 'e', 'l', 'l', 'o', 0, 0, 0, 0, 0, 0, 0}, "AudioClip bad: neither WAV nor Ogg Vorbis"},
      {"float samples", Wav({.format = 3, .bits = 32}), "AudioClip bad: not PCM (format 3)"},
      {"24-bit", Wav({.bits = 24}), "AudioClip bad: 24-bit samples (8 or 16 play)"},
      {"surround", Wav({.channels = 6}), "AudioClip bad: 6 channels (1 or 2 play)"},
      {"no data", Wav({.withData = false}), "AudioClip bad: no data chunk"},
      {"cut short", truncated, "AudioClip bad: a chunk runs past the end of the file"},
      {"broken Ogg", {'O', 'g', 'g', 'S', 1, 2, 3}, "AudioClip bad: not a readable Ogg Vorbis stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    EXPECT_EQ(AudioClip::Decode(c.file, "bad"), nullptr);
    // Compares the whole list, so a second error line fails the case just as a wrong one does.
    EXPECT_EQ(Messages(engine::LogType::Error), std::vector<std::string>{c.error});
  }
}

TEST_F(AudioClipTest, OggVorbisIsDecoded) {
  // Half a second of a 440 Hz tone on the left and a 660 Hz tone on the right.
  constexpr int rate = 22050, frames = rate / 2;
  // Left and right values alternate, so frame i of a channel is at i * 2 + channel, and the 11025
  // frames make 22050 values.
  std::vector<float> tone;
  for (int i = 0; i < frames; ++i) {
    tone.push_back(0.5f * std::sin(2 * 3.14159265f * 440 * i / rate));
    tone.push_back(0.25f * std::sin(2 * 3.14159265f * 660 * i / rate));
  }
  auto clip = AudioClip::Decode(testing_support::EncodeOggVorbis(tone, 2, rate), "tone");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), rate);
  EXPECT_EQ(clip->samples(), frames) << "the stream's end position keeps the length exact";
  // Lossy, but close: the error is small against each channel's signal.
  for (int channel = 0; channel < 2; ++channel) {
    // Each channel is measured against its own energy. The right one is half as loud and has a
    // quarter of the left one's energy, so a shared total would hide much of its error.
    double signal = 0, error = 0;
    for (int i = 0; i < frames; ++i) {
      // Dividing by 32768 brings the 16-bit sample back to the range of the tone, where 16384 is
      // 0.5.
      double want = tone[i * 2 + channel], got = clip->pcm()[i * 2 + channel] / 32768.0;
      signal += want * want;
      error += (got - want) * (got - want);
    }
    EXPECT_LT(error / signal, 0.01) << "channel " << channel;
  }
}

}  // namespace
