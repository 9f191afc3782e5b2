// Damaged and unusual Ogg Vorbis files: each fails its load with one clear
// error line instead of crashing or leaking (the first two were found by
// fuzzing: data/huge-codebook.ogg, whose setup header made the decoder ask
// for 0xffffffffac868400 bytes and write through the null it got, and a
// header that leaked 6.5 KiB when refused), and chained streams play as one
// clip while they sound alike.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/io/Files.h"
#include "support/EngineFixture.h"
#include "support/OggVorbis.h"

using engine::AudioClip;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A malformed second header after a stereo identification header.
const Bytes kMalformedHeader = {
    0x4f, 0x67, 0x67, 0x53, 0x00, 0x02, 0x00, 0x00, 0x51, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x0a, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x57, 0x5b, 0xa1, 0x01, 0x1e, 0x01, 0x76, 0x6f, 0x72, 0x62, 0x69, 0x73, 0x00, 0x00, 0x00, 0x00, 0x02,
    0x22, 0x56, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x15, 0xb1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xa9, 0x01, 0x4f, 0x67,
    0x67, 0x53, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00, 0x00,
    0x00, 0x05, 0x00, 0x00, 0x00, 0x03, 0x76, 0x6f, 0x72, 0x62, 0x69, 0x73, 0x34, 0x00, 0x00, 0xb8};

// `frames` of a tone on each of `channels`, interleaved.
std::vector<float> Tone(int channels, int rate, int frames) {
  std::vector<float> out;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) out.push_back(0.5f * std::sin(2 * 3.14159265f * 440 * (c + 1) * i / rate));
  return out;
}

Bytes Ogg(int channels, int rate, int frames, int serial = 1) {
  Bytes file = testing_support::EncodeOggVorbis(Tone(channels, rate, frames), channels, rate, 0.6f, serial);
  EXPECT_FALSE(file.empty());
  return file;
}

// Where each page of an Ogg file starts.
std::vector<std::size_t> Pages(const Bytes& file) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at + 27 <= file.size();) {
    starts.push_back(at);
    std::size_t body = 0;
    for (int s = 0; s < file[at + 26]; ++s) body += file[at + 27 + s];
    at += 27 + file[at + 26] + body;
  }
  return starts;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class AudioDecodeFaultsTest : public testing_support::EngineFixture {};

TEST_F(AudioDecodeFaultsTest, ADamagedStreamFailsItsLoadWithOneErrorLine) {
  // Six seconds of stereo take several audio pages; one in the middle loses a byte's worth of sense.
  Bytes damaged = Ogg(2, 22050, 6 * 22050);
  const auto pages = Pages(damaged);
  ASSERT_GE(pages.size(), 5u);
  damaged[pages[pages.size() / 2] + 60] ^= 0x5a;

  struct Case {
    const char* what;
    Bytes file;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"a setup asking for more memory than there is",
       engine::files::ReadBytes((std::filesystem::path(__FILE__).parent_path() / "data/huge-codebook.ogg").string()).value(),
       "AudioClip bad: not a readable Ogg Vorbis stream"},
      {"a malformed header", kMalformedHeader, "AudioClip bad: not a readable Ogg Vorbis stream"},
      {"a page that fails its check mid-stream", damaged, "AudioClip bad: the Ogg Vorbis stream is damaged after "},
      {"surround sound", Ogg(6, 8000, 800), "AudioClip bad: 6 channels (1 or 2 play)"},
      {"a chained stream that changes its rate", Ogg(1, 8000, 800) + Ogg(1, 11025, 800, 2),
       "AudioClip bad: a chained stream changes its channels or rate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    EXPECT_EQ(AudioClip::Decode(c.file, "bad"), nullptr);
    const auto errors = Messages(engine::LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
  }
}

TEST_F(AudioDecodeFaultsTest, ChainedStreamsThatSoundAlikePlayAsOneClip) {
  auto clip = AudioClip::Decode(Ogg(2, 11025, 3000) + Ogg(2, 11025, 5000, 2), "chained");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 11025);
  EXPECT_EQ(clip->samples(), 8000);
}

}  // namespace
