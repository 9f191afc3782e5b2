// Sound and type from content, as docs/content.md shows them: the page's
// template naming a bundle's WAV and fonts, packed by the pack tool's library
// and loaded from the bundle file, plays the samples the WAV holds (on the
// loopback device) and prints its label in the font (drawn off-screen,
// compared with a reference image); the page's script runs in a real state.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/io/Files.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture2D.h"
#include "res/ContentPage.h"
#include "script/ScriptStateFixture.h"
#include "support/DocBlocks.h"
#include "support/OffscreenFrame.h"
#include "support/PixelCompare.h"
#include "support/SetupSkip.h"
#include "support/TempDir.h"
#include "support/Wav.h"
#include "tools/pack/AssetBundleBuilder.h"
#include "uikit/UIPanel.h"
#include "uikit/text/BitmapFont.h"
#include "uikit/text/FontFace.h"
#include "uikit/text/UILabel.h"

namespace {

namespace fs = std::filesystem;
const fs::path kData = fs::path(__FILE__).parent_path() / "data";
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kWidth = 48, kHeight = 20;

const std::string kSection = "## Sound, fonts and colours";

class BundledSoundAndFontTest : public testing_support::ScriptStateFixture, protected testing_support::OffscreenFrame {
 protected:
  void SetUp() override {
    const content_page::Page page = content_page::Read();
    for (const char* file : {"ui/shop/shop.template.json", "ui/shop/digits.font.json"}) {
      ASSERT_TRUE(page.sources.contains(file)) << file;
      tmp.Write(std::string("src/") + file, page.sources.at(file));
    }
    auto font = engine::files::ReadBytes(kDejaVuSans);
    ASSERT_TRUE(font) << kDejaVuSans << " (scripts/install-deps.sh installs fonts-dejavu-core)";
    tmp.Write("src/ui/shop/title.ttf", std::string(font->begin(), font->end()));
    const auto wav = testing_support::Wav({.rate = 22050, .data = testing_support::Pcm16(kSamples)});
    tmp.Write("src/ui/shop/click.wav", std::string(wav.begin(), wav.end()));
    const auto glyphs = engine::Texture2D(32, 16, std::vector<std::uint8_t>(32 * 16 * 4, 255)).EncodeToPNG();
    tmp.Write("src/ui/shop/digits_glyphs.png", std::string(glyphs.begin(), glyphs.end()));
    Holmfast::BuildAssetBundles(tmp / "src", tmp / "out");
    std::string error;
    bundle = engine::AssetBundle::LoadFromFile(tmp / "out/ui/shop.bundle3d", error);
    ASSERT_TRUE(bundle) << error;
    ASSERT_TRUE(engine::AssetBundle::AddLoaded(bundle, error)) << error;
    Run("function setBundle(b) bundle = b end");
  }

  // The shop made from its template, as a script's Instantiate makes it.
  engine::GameObject* Shop() {
    auto original = std::dynamic_pointer_cast<engine::GameObject>(bundle->LoadAsset("shop"));
    EXPECT_TRUE(original);
    return original ? engine::GameObject::Instantiate(*original) : nullptr;
  }

  const std::vector<std::int16_t> kSamples = {0, 12000, 24000, 12000, 0, -12000, -24000, -12000};
  testing_support::TempDir tmp;
  std::shared_ptr<engine::AssetBundle> bundle;
};

TEST_F(BundledSoundAndFontTest, TheBundlesKindsLoadAsTheirAssets) {
  EXPECT_EQ(bundle->KindOf("click"), engine::AssetKind::AudioClip);
  EXPECT_EQ(bundle->KindOf("title"), engine::AssetKind::Font);
  auto clip = std::dynamic_pointer_cast<engine::AudioClip>(bundle->LoadAsset("click"));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name, "click");
  EXPECT_EQ(clip->frequency(), 22050);
  EXPECT_EQ(clip->pcm(), kSamples);
  auto font = std::dynamic_pointer_cast<uikit::FontFace>(bundle->LoadAsset("title"));
  ASSERT_TRUE(font);
  EXPECT_EQ(font->name, "title");
  EXPECT_EQ(bundle->LoadAsset("Click"), clip);  // made once, found without regard to case

  // The bitmap font prints with the bundle's texture it names.
  EXPECT_EQ(bundle->KindOf("digits"), engine::AssetKind::BitmapFont);
  auto digits = std::dynamic_pointer_cast<uikit::BitmapFont>(bundle->LoadAsset("digits"));
  ASSERT_TRUE(digits);
  EXPECT_EQ(digits->name, "digits");
  EXPECT_EQ(digits->texture(), bundle->LoadAsset("digits_glyphs").get());
  uikit::GlyphQuad one;
  ASSERT_TRUE(digits->Glyph('1', 16, false, one));
  EXPECT_FLOAT_EQ(one.uv0.x, 0.25f);  // x 8 of 32
  EXPECT_FLOAT_EQ(one.uv1.x, 0.5f);

  // The template's fields: colours and vectors of both forms, the fonts it names.
  engine::GameObject* shop = Shop();
  ASSERT_TRUE(shop);
  auto* title = shop->transform().Find("title")->gameObject()->GetComponent<uikit::UILabel>();
  auto* price = shop->transform().Find("price")->gameObject()->GetComponent<uikit::UILabel>();
  ASSERT_TRUE(title && price);
  EXPECT_EQ(title->color(), (engine::Color{1, 0.5f, 0, 1}));
  EXPECT_EQ(price->color(), (engine::Color{1, 1, 1, 0.5f}));  // only the alpha named
  EXPECT_EQ(price->effectDistance(), (engine::Vector2{2, 1}));
  EXPECT_EQ(price->font(), digits);
}

// The scripts of docs/content.md and of docs/script-api.md's section on these assets.
TEST_F(BundledSoundAndFontTest, ThePagesScriptsRun) {
  engine::AudioDevice::PreferLoopback();
  ASSERT_TRUE(state->Call("setBundle", engine::Variant(engine::MakeHandle(bundle))));
  Run(testing_support::CodeBlockOf(HOLMFAST_CONTENT_DOC, kSection, "lua"));
  Run(testing_support::CodeBlockOf(HOLMFAST_SCRIPT_API_DOC, "## Sounds and fonts from bundles", "lua"));
  Frame();
  auto* title = engine::GameObject::Find("Shop(Clone)/title");
  ASSERT_TRUE(title);
  EXPECT_TRUE(title->GetComponent<engine::AudioSource>()->isPlaying());
  auto* speaker = engine::GameObject::Find("speaker");
  ASSERT_TRUE(speaker);
  EXPECT_EQ(speaker->GetComponent<engine::AudioSource>()->clip, bundle->LoadAsset("click"));
  EXPECT_EQ(engine::GameObject::Find("caption")->GetComponent<uikit::UILabel>()->font(), bundle->LoadAsset("title"));
}

TEST_F(BundledSoundAndFontTest, TheTemplatesSourcePlaysTheBundlesSamples) {
  engine::AudioDevice::PreferLoopback();
  engine::GameObject* shop = Shop();
  ASSERT_TRUE(shop);
  Frame();
  auto* source = shop->transform().Find("title")->gameObject()->GetComponent<engine::AudioSource>();
  ASSERT_TRUE(source && source->clip);
  EXPECT_EQ(source->clip, bundle->LoadAsset("click"));
  EXPECT_EQ(source->clip->pcm(), kSamples);
  EXPECT_FALSE(source->isPlaying());  // playOnAwake false, as the template says
  source->Play();
  Frame();
  EXPECT_TRUE(source->isPlaying());
  if (engine::AudioDevice::Get().output() != engine::AudioOutput::Loopback) return;  // opened by an earlier case
  // The looped clip reaches the mix: a swing between its peaks, not silence.
  const std::vector<float> mix = engine::AudioDevice::Get().Mix(4096);
  float low = 0, high = 0;
  for (float f : mix) low = std::min(low, f), high = std::max(high, f);
  EXPECT_GT(high - low, 0.5f);
}

TEST_F(BundledSoundAndFontTest, TheTemplatesLabelPrintsInTheBundlesFont) {
  std::string error;
  if (!OpenContext(engine::GlApi::Es30, kWidth, kHeight, error)) SKIP_UNLESS_CI() << "no EGL surfaceless context: " << error;
  // One UI pixel a screen pixel.
  auto* eye = engine::GameObject::Create("camera");
  eye->transform().localPosition = {0, 0, -10};
  auto* camera = eye->AddComponent<engine::Camera>();
  camera->orthographic = true;
  camera->orthographicSize = kHeight / 2.0f;

  engine::GameObject* shop = Shop();
  ASSERT_TRUE(shop);
  auto* label = shop->transform().Find("title")->gameObject()->GetComponent<uikit::UILabel>();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->font(), bundle->LoadAsset("title"));
  Frame();
  EXPECT_TRUE(testing_support::MatchesReference(*DrawAndRead(), kData / "bundled_font_label.png", 8));
}

}  // namespace
