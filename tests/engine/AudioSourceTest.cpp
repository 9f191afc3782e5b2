#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"

using engine::AudioClip;
using engine::AudioDevice;
using engine::AudioListener;
using engine::AudioOutput;
using engine::AudioRolloffMode;
using engine::AudioSource;
using engine::GameObject;

namespace {

// One second of a constant mono signal at half scale: what comes out of the
// mixer is then the gain times a constant.
std::shared_ptr<AudioClip> Level(int rate = 44100, int frames = 44100) {
  return std::make_shared<AudioClip>("level", 1, rate, std::vector<std::int16_t>(frames, 16384));
}

// The mix goes to the loopback device, on any machine.
class AudioSourceTest : public testing_support::EngineFixture {
 protected:
  AudioSourceTest() {
    AudioDevice::PreferLoopback();
    GameObject::Create("ears")->AddComponent<AudioListener>();
  }

  AudioSource* SourceAt(float distance) {
    GameObject* o = GameObject::Create("speaker");
    o->transform().localPosition = {0, 0, distance};  // straight ahead of the listener
    auto* source = o->AddComponent<AudioSource>();
    source->clip = Level();
    source->loop = true;
    source->spatialBlend = 1;
    return source;
  }

  // The mixed level of the left channel once the gain has settled.
  static double MixedLevel() {
    AudioDevice::Get().Mix(8192);  // gain changes ramp in over the first few milliseconds
    std::vector<float> mix = AudioDevice::Get().Mix(1024);
    double sum = 0;
    for (std::size_t i = 0; i < mix.size(); i += 2) sum += std::abs(mix[i]);
    return sum / (mix.size() / 2);
  }

  // The level heard from a source at `distance`, against one at minDistance.
  double GainAt(float distance, AudioRolloffMode mode, float minDistance, float maxDistance,
                std::vector<engine::RolloffKey> curve = {{0, 1}, {1, 0}}) {
    double levels[2];
    float distances[2] = {minDistance, distance};
    for (int i = 0; i < 2; ++i) {
      AudioSource* source = SourceAt(distances[i]);
      source->rolloffMode = mode;
      source->minDistance = minDistance;
      source->maxDistance = maxDistance;
      source->customRolloff = curve;
      source->Play();
      Frame();
      levels[i] = MixedLevel();
      GameObject::Destroy(source->gameObject());
      Frame();
    }
    EXPECT_GT(levels[0], 0.05) << "the reference must be heard";
    return levels[1] / levels[0];
  }
};

TEST_F(AudioSourceTest, RolloffModesFadeAsTheirFormulasSay) {
  ASSERT_EQ(AudioDevice::Get().output(), AudioOutput::Loopback);
  struct Case {
    AudioRolloffMode mode;
    float min, max, distance;
    double gain;
  };
  using M = AudioRolloffMode;
  auto logarithmic = [](double min, double max, double d) { return min / std::clamp(d, min, max); };
  auto linear = [](double min, double max, double d) { return 1 - (std::clamp(d, min, max) - min) / (max - min); };
  const std::vector<Case> cases = {
      {M::Logarithmic, 2, 20, 4, logarithmic(2, 20, 4)},
      {M::Logarithmic, 2, 20, 8, logarithmic(2, 20, 8)},
      {M::Logarithmic, 2, 20, 40, logarithmic(2, 20, 40)},  // no fading beyond maxDistance
      {M::Logarithmic, 2, 20, 1, logarithmic(2, 20, 1)},    // nor nearer than minDistance
      {M::Linear, 2, 10, 6, linear(2, 10, 6)},
      {M::Linear, 2, 10, 9, linear(2, 10, 9)},
      {M::Linear, 2, 10, 30, linear(2, 10, 30)},
      {M::Custom, 1, 10, 5, 0.5},  // the default curve: 1 at 0 straight down to 0 at maxDistance
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " at " << c.distance);
    // The custom curve's reference is at distance 1 of 10: 0.9 of full gain.
    double reference = c.mode == M::Custom ? 0.9 : 1;
    EXPECT_NEAR(GainAt(c.distance, c.mode, c.min, c.max) * reference, c.gain, 2e-3);
  }
}

TEST_F(AudioSourceTest, CustomCurveIsPiecewiseLinearInFractionsOfMaxDistance) {
  AudioSource* source = SourceAt(0);
  source->maxDistance = 10;
  source->customRolloff = {{0, 1}, {0.5f, 0.2f}, {1, 0.1f}};
  struct Row {
    float distance, gain;
  };
  for (Row row : std::vector<Row>{{0, 1}, {2.5f, 0.6f}, {5, 0.2f}, {7.5f, 0.15f}, {10, 0.1f}, {50, 0.1f}})
    EXPECT_NEAR(source->CustomRolloffGain(row.distance), row.gain, 1e-6) << row.distance;
  // And what the mixer does with it.
  EXPECT_NEAR(GainAt(2.5f, AudioRolloffMode::Custom, 0, 10, source->customRolloff), 0.6, 2e-3);
}

TEST_F(AudioSourceTest, A2DSourceIsHeardFullWhereverItIs) {
  AudioSource* near = SourceAt(0);
  near->spatialBlend = 0;
  near->Play();
  Frame();
  double full = MixedLevel();
  GameObject::Destroy(near->gameObject());
  AudioSource* far = SourceAt(400);
  far->spatialBlend = 0;
  far->volume = 0.5f;
  far->Play();
  Frame();
  EXPECT_NEAR(MixedLevel() / full, 0.5, 2e-3) << "only its volume counts";
}

TEST_F(AudioSourceTest, PlaysToItsEndPausesAndLoops) {
  GameObject* o = GameObject::Create("jingle");
  auto* source = o->AddComponent<AudioSource>();
  source->clip = Level(1000, 500);  // half a second
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  Frames(3, 0.1);
  EXPECT_NEAR(source->time(), 0.3, 1e-4);
  source->Pause();
  Frames(3, 0.1);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.3, 1e-4) << "paused time stands still";
  source->UnPause();
  Frame(0.1);
  EXPECT_TRUE(source->isPlaying());
  Frame(0.15);
  EXPECT_FALSE(source->isPlaying()) << "a clip that does not loop ends";
  EXPECT_EQ(source->time(), 0);

  source->loop = true;
  source->pitch = 2;  // twice as fast through the clip
  source->Play();
  Frames(3, 0.1);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.1, 1e-4) << "0.6 s into a 0.5 s clip";
}

TEST_F(AudioSourceTest, PlayOnAwakeAndDisabledSources) {
  GameObject* o = GameObject::Create("ambience");
  o->SetActive(false);
  auto* source = o->AddComponent<AudioSource>();
  source->clip = Level();
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(Logged(engine::LogType::Warning, "Can not play a disabled audio source"));
  o->SetActive(true);
  EXPECT_TRUE(source->isPlaying()) << "plays on awake when enabled";
  source->SetEnabled(false);
  EXPECT_FALSE(source->isPlaying());
}

// Without a sound device (here every OpenAL back end is ruled out) the game
// plays on: sources run through the silent mixer, with one warning.
class AudioWithoutDeviceTest : public testing_support::EngineFixture {};

TEST_F(AudioWithoutDeviceTest, SoundsPlayOnSilently) {
  if (AudioDevice::IsOpen()) GTEST_SKIP() << "the sound device is open already: this test needs a process of its own";
  setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
  auto* source = GameObject::Create("music")->AddComponent<AudioSource>();
  source->clip = Level(1000, 200);
  source->Play();
  Frames(20, 0.1);
  auto* other = GameObject::Create("click")->AddComponent<AudioSource>();
  other->clip = Level(1000, 200);
  other->Play();
  EXPECT_EQ(AudioDevice::Get().output(), AudioOutput::Loopback);
  EXPECT_NE(source->deviceSource(), 0u);
  EXPECT_FALSE(source->isPlaying()) << "it ran to its end";
  EXPECT_TRUE(other->isPlaying());
  EXPECT_EQ(Messages(engine::LogType::Warning), std::vector<std::string>{"Sound: no sound device; sounds are mixed silently"});
  EXPECT_TRUE(Messages(engine::LogType::Error).empty());
}

}  // namespace
