// The image effects, afterimages and screen captures as pixels: drawn on
// Mesa's software rasteriser through an EGL surfaceless context in OpenGL
// 3.3 core and OpenGL ES 3.0. Without EGL the tests skip and say why.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <random>

#include "device/ScreenShotManager.h"
#include "effects/Afterimages.h"
#include "effects/ImageEffects.h"
#include "engine/RenderTestScene.h"
#include "engine/core/Application.h"
#include "engine/platform/egl/EglContext.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/EngineFixture.h"
#include "support/OffscreenFrame.h"
#include "support/SetupSkip.h"

namespace {

using engine::GlApi;
using namespace render_test;

constexpr int kSize = 32;

// A 32x32 image of uneven colours, one texel a screen pixel.
std::shared_ptr<engine::Texture2D> Speckles() {
  // The fixed seed makes the picture the same in every run. std::mt19937 has its sequence laid
  // down by the standard, and taking % 256 avoids the library distributions, whose results may
  // differ between implementations.
  std::mt19937 random(7);
  std::vector<std::uint8_t> pixels(kSize * kSize * 4);
  // Alpha stays at 255, so the blending of the transparent material lets nothing of the background
  // through and the picture read back holds the texels' own colours.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i % 4 == 3) ? 255 : random() % 256;
  auto texture = std::make_shared<engine::Texture2D>(kSize, kSize, std::move(pixels));
  // Without point filtering a sample slightly off a texel's centre would mix in its neighbours,
  // and the exact comparisons of the tests would fail.
  texture->filterMode = engine::FilterMode::Point;
  return texture;
}

// RGBA of pixel x, y counted from the lower left.
std::array<int, 4> At(const engine::Texture2D& image, int x, int y) {
  const auto& p = image.GetRawTextureData();
  // The rows are stored from the top down, so y is flipped: in a 32x32 image pixel (4, 16) lies in
  // row 15 and its red byte at (15 * 32 + 4) * 4 = 1936. Nothing checks the range, so x and y must
  // lie inside the image.
  const std::size_t at = (static_cast<std::size_t>(image.height() - 1 - y) * image.width() + x) * 4;
  return {p[at], p[at + 1], p[at + 2], p[at + 3]};
}

// The weights add up to 1, so the result runs from 0 for black to 1 for white. Alpha plays no
// part.
float Lightness(std::array<int, 4> c) { return (0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]) / 255.0f; }

using testing_support::ApiName;

class ImageEffectPixelTest : public testing_support::EngineFixture, public ::testing::WithParamInterface<GlApi>,
                             protected testing_support::OffscreenFrame {
 protected:
  void SetUp() override {
    std::string error;
    if (!OpenContext(GetParam(), kSize, kSize, error)) SKIP_UNLESS_CI() << "no EGL surfaceless context: " << error;
    // The engine's screen gets the size of the GL context. Capture rectangles are checked against
    // this size, and the error for one that does not fit names it as 32x32.
    engine::Screen::SetResolution(kSize, kSize, false);
    camera = AddCamera("camera");
  }

  // Runs one engine frame before drawing, so components added since the last call have had their
  // turn when the picture is made. Each call also moves the game clock on.
  std::shared_ptr<engine::Texture2D> RenderFrame() {
    Frame();
    return DrawAndRead();
  }
  // The speckled image as the camera sees it, before any effect.
  std::shared_ptr<engine::Texture2D> PlainSpeckles() {
    // The quad stays in the scene. A later RenderFrame therefore shows the same image with
    // whatever effect was added in between, and the two pictures can be compared pixel by pixel.
    // Call this once in a test, before adding the effect.
    AddQuad("image", MaterialOf("Unlit/Transparent Colored", Speckles()));
    return RenderFrame();
  }

  engine::Camera* camera = nullptr;
};

TEST_P(ImageEffectPixelTest, MosaicGivesEachBlockTheColourOfItsLowerLeftPixel) {
  auto plain = PlainSpeckles();
  camera->gameObject()->AddComponent<Holmfast::Mosaic>();  // blocks of 5
  auto frame = RenderFrame();
  // Integer division rounds down to the block's corner: pixel (13, 7) must have the colour of (10,
  // 5). As 32 is no multiple of 5, the last column and row of blocks are cut off after two pixels,
  // 30 and 31.
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      ASSERT_EQ(At(*frame, x, y), At(*plain, x / 5 * 5, y / 5 * 5)) << "pixel " << x << ", " << y;
}

TEST_P(ImageEffectPixelTest, WhiteBlackThresholdsTheLightnessAndPercentMixesTheColourBack) {
  auto plain = PlainSpeckles();
  auto* effect = camera->gameObject()->AddComponent<Holmfast::WhiteBlack>();
  auto hard = RenderFrame();
  // The first picture was taken with the default percent and must be pure black and white. With 1
  // the same effect has to give back the plain picture exactly.
  effect->percent = 1;
  auto colour = RenderFrame();
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // The lightness comes from the plain picture after it was rounded to 8 bits. For {200, 100,
      // 50} it is 124.2 / 255 = 0.487, far enough below one half to be checked, and black is
      // expected.
      const float lightness = Lightness(At(*plain, x, y));
      if (std::abs(lightness - 0.5f) < 0.01f) continue;  // too close to call after rounding
      const int expected = lightness >= 0.5f ? 255 : 0;
      ASSERT_EQ(At(*hard, x, y), (std::array<int, 4>{expected, expected, expected, 255})) << x << ", " << y;
      ASSERT_EQ(At(*colour, x, y), At(*plain, x, y)) << x << ", " << y;
    }
}

// Every effect with its built-in shader and default parameters changes a
// good part of the picture: it does something visible out of the box.
struct VisibleCase {
  const char* name;
  // Puts the effect on the given object and may set its parameters. One function type lets the
  // table hold effects of unrelated classes.
  std::function<void(engine::GameObject&)> add;
};

// A suite of its own on the same fixture. It does not take over the base's tests, and it needs its
// own instantiation at the end.
class VisibleEffectTest : public ImageEffectPixelTest {};

TEST_P(VisibleEffectTest, EachEffectChangesThePictureOutOfTheBox) {
  // The lambdas take auto&, so the type of o depends on a template parameter and the call must be
  // written o.template AddComponent. AddComponent returns the new component, which lets a case set
  // a field in the same expression.
  const VisibleCase cases[] = {
      {"DirectionalBlur", [](auto& o) { o.template AddComponent<Holmfast::DirectionalBlur>(); }},
      {"OldMovie", [](auto& o) { o.template AddComponent<Holmfast::OldMovie>(); }},
      {"OldMovieS", [](auto& o) { o.template AddComponent<Holmfast::OldMovieS>(); }},
      {"Rain", [](auto& o) { o.template AddComponent<Holmfast::Rain>(); }},
      {"Mosaic", [](auto& o) { o.template AddComponent<Holmfast::Mosaic>(); }},
      {"SimpleNoise", [](auto& o) { o.template AddComponent<Holmfast::SimpleNoise>(); }},
      // On a 32-pixel screen the default wave is a third of a pixel: ten times stronger.
      {"ScreenDistortionCos", [](auto& o) { o.template AddComponent<Holmfast::ScreenDistortionCos>()->power = 10; }},
      {"WhiteBlack", [](auto& o) { o.template AddComponent<Holmfast::WhiteBlack>(); }},
      {"Bloom", [](auto& o) { o.template AddComponent<Holmfast::Bloom>()->threshold = 0.5f; }},
  };
  auto plain = PlainSpeckles();
  for (const VisibleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each effect sits on a camera of its own and not on the fixture's, so removing the holder
    // takes the effect and its camera away together.
    auto* holder = engine::GameObject::Create(c.name);
    holder->transform().localPosition = {0, 0, -10};
    auto* own = holder->AddComponent<engine::Camera>();
    own->orthographic = true;
    own->orthographicSize = 1;
    own->depth = 1;
    c.add(*holder);
    auto frame = RenderFrame();
    int changed = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // A pixel counts once however many of its channels differ: the first of red, green and
        // blue that is off by more than 8 ends the inner loop. Alpha is not compared.
        auto a = At(*frame, x, y), b = At(*plain, x, y);
        for (int k = 0; k < 3; ++k)
          if (std::abs(a[k] - b[k]) > 8) {
            ++changed;
            break;
          }
      }
    // 32 * 32 / 10 is 102 in integers, so at least 103 of the 1024 pixels have to change.
    EXPECT_GT(changed, kSize * kSize / 10);
    // Without this the effects would pile up, and the next case could pass on the changes made by
    // this one.
    engine::GameObject::Destroy(holder);
  }
}

TEST_P(ImageEffectPixelTest, AnEffectWhoseShaderDoesNotCompileSwitchesItselfOffAndTheImagePassesUnchanged) {
  auto plain = PlainSpeckles();
  std::string error;
  // Parsing only splits the text into its stages. The undeclared no_such_value gets through it,
  // and the error comes up when the GL compiler sees the fragment stage, which is the failure this
  // test needs.
  auto broken = engine::Shader::Parse(R"(// @shader Game/Broken
// @vertex
void main() { gl_Position = vec4(0.0); }
// @fragment
out vec4 fragColor;
void main() { fragColor = no_such_value; }
)",
                                      "broken.shader", error);
  // Stops the test here if parsing gave no shader, since broken[0] is read below.
  ASSERT_EQ(broken.size(), 1u) << error;
  auto* effect = camera->gameObject()->AddComponent<Holmfast::Mosaic>();
  effect->shader = broken[0];
  auto frame = RenderFrame();
  // The effect must already be off after the frame in which compiling failed, and the picture of
  // that same frame must be whole, not black or half drawn.
  EXPECT_FALSE(effect->enabled());
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) ASSERT_EQ(At(*frame, x, y), At(*plain, x, y)) << x << ", " << y;
}

TEST_P(ImageEffectPixelTest, TheIntermediateImageFollowsTheCameraImageSize) {
  auto* effect = camera->gameObject()->AddComponent<Holmfast::Mosaic>();
  Frame();
  auto small = std::make_shared<engine::RenderTexture>(16, 8, 0);
  auto out = std::make_shared<engine::RenderTexture>(16, 8, 0);
  // Called by hand instead of through the pipeline, so the source can have a size other than that
  // of the screen.
  effect->OnRenderImage(small, out);
  auto first = effect->rDestTex();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width(), 16);
  EXPECT_EQ(first->height(), 8);
  effect->OnRenderImage(small, out);
  EXPECT_EQ(effect->rDestTex(), first) << "an unchanged size keeps it";
  // Only the width differs from the 16x8 images before, so a change in one dimension has to be
  // enough for a new image.
  auto larger = std::make_shared<engine::RenderTexture>(24, 8, 0);
  effect->OnRenderImage(larger, std::make_shared<engine::RenderTexture>(24, 8, 0));
  EXPECT_NE(effect->rDestTex(), first);
  EXPECT_EQ(effect->rDestTex()->width(), 24);
  effect->SetEnabled(false);
  EXPECT_FALSE(effect->rDestTex()) << "disabling lets it go";
}

TEST_P(ImageEffectPixelTest, AMovingSkinnedMeshLeavesAFadingBlueTrailThatVanishes) {
  auto* body = engine::GameObject::Create("body");
  body->transform().localPosition = {-0.75f, 0, 0};
  auto* skinned = body->AddComponent<engine::SkinnedMeshRenderer>();
  skinned->sharedMesh = QuadMesh(0.2f);
  skinned->SetSharedMaterial(MaterialOf("Unlit/Transparent Colored", Solid(255, 255, 255)));
  auto* shadows = body->AddComponent<Holmfast::Shadows>();
  Frame();
  // Across the screen in 0.1 s steps: one afterimage a step.
  for (int step = 0; step < 8; ++step) {
    // Eight steps of 0.2 carry the body from x -0.75 to 0.85, well clear of pixel 4. What is seen
    // there later can only be a ghost.
    body->transform().localPosition.x += 0.2f;
    Frame(0.1);
  }
  ASSERT_GE(shadows->lastTime, 0.7);
  auto frame = RenderFrame();
  // The start (x -0.75 is pixel 4) is a ghost: blue and faded.
  auto ghost = At(*frame, 4, kSize / 2);
  // Blue above 10 tells the ghost from the black background, and below 250 from one that has not
  // faded. Red at 0 rules out the white body itself.
  EXPECT_GT(ghost[2], 10);
  EXPECT_LT(ghost[2], 250);
  EXPECT_EQ(ghost[0], 0);
  // Above the trail nothing was drawn.
  EXPECT_EQ(At(*frame, 4, kSize - 2), (std::array<int, 4>{0, 0, 0, 255}));
  // Standing still leaves nothing new, and after 2 s the old ones are gone.
  Frames(25, 0.1);
  frame = RenderFrame();
  EXPECT_EQ(At(*frame, 4, kSize / 2), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST_P(ImageEffectPixelTest, ACapturedFrameIsWhatWasDrawnWholeOrInPart) {
  auto drawn = PlainSpeckles();
  engine::GameObject::Create("shots")->AddComponent<Holmfast::ScreenShotManager>();
  Frame();
  // Draws without reading back: the capture with frame count 0 takes what has been drawn by now,
  // so the picture must be there before the call.
  pipeline->Render();
  std::shared_ptr<engine::Texture2D> whole, part;
  // The image is named after the local time. The clock may move on during the capture, so the name
  // is taken before and after it and either is accepted.
  const std::string before = Holmfast::ScreenShotManager::LocalTimeName();
  Holmfast::ScreenShotManager::ScreenShotFullScreen(
      [&](bool ok, std::shared_ptr<engine::Texture2D> t) { whole = ok ? t : nullptr; }, 0);
  const std::string after = Holmfast::ScreenShotManager::LocalTimeName();
  ASSERT_TRUE(whole) << "frame count 0 captures at once";
  EXPECT_TRUE(whole->name == before || whole->name == after) << whole->name;
  ASSERT_EQ(whole->width(), kSize);
  ASSERT_EQ(whole->height(), kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) ASSERT_EQ(At(*whole, x, y), At(*drawn, x, y)) << x << ", " << y;

  // The callback keeps a reference to part and runs during the second Frame() below, so part has
  // to outlive that. A failed capture leaves it null, like one not yet made.
  Holmfast::ScreenShotManager::ScreenShotFullScreen_Size(
      [&](bool ok, std::shared_ptr<engine::Texture2D> t) { part = ok ? t : nullptr; }, 2, {8, 4}, {16, 8});
  EXPECT_FALSE(part);
  Frame();
  EXPECT_FALSE(part) << "one frame of two";
  Frame();
  ASSERT_TRUE(part) << "captured at the end of the second frame";
  ASSERT_EQ(part->width(), 16);
  ASSERT_EQ(part->height(), 8);
  // The rectangle starts at (8, 4) from the lower left: pixel (0, 0) of the part is (8, 4) of the
  // screen, and (15, 7) is (23, 11).
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(At(*part, x, y), At(*drawn, 8 + x, 4 + y)) << x << ", " << y;
}

// Asks for a capture of one frame from its Update, as a script would.
class CaptureAsker : public engine::Component {
 public:
  std::shared_ptr<engine::Texture2D> shot;
  // Frame numbers, with -1 for not yet. askedIn is also the guard that makes Update ask just once.
  std::int64_t askedIn = -1, calledIn = -1;

 protected:
  void Update() override {
    if (askedIn >= 0) return;
    askedIn = engine::Time::frameCount();
    Holmfast::ScreenShotManager::ScreenShotFullScreen(
        [this](bool, std::shared_ptr<engine::Texture2D> t) {
          // The success flag is ignored because a failed capture shows up as an empty shot in the
          // test. The lambda holds this, so the component must live until the capture is made.
          shot = std::move(t);
          calledIn = engine::Time::frameCount();
        },
        1);
  }
};

TEST_P(ImageEffectPixelTest, FrameCountOneCapturesAtTheEndOfTheFrameThatAsked) {
  engine::GameObject::Create("shots")->AddComponent<Holmfast::ScreenShotManager>();
  auto* asker = engine::GameObject::Create("asker")->AddComponent<CaptureAsker>();
  // A single frame has to cover both the request from Update and the capture. One made a frame
  // later would leave shot empty here.
  Frame();
  ASSERT_TRUE(asker->shot);
  EXPECT_EQ(asker->calledIn, asker->askedIn);
}

TEST_P(ImageEffectPixelTest, ARectangleOutsideTheScreenFailsWithALog) {
  engine::GameObject::Create("shots")->AddComponent<Holmfast::ScreenShotManager>();
  int calls = 0;
  // Starts as true, so the check below cannot pass unless the callback really reported a failure.
  bool result = true;
  Holmfast::ScreenShotManager::ScreenShotFullScreen_Size(
      [&](bool ok, std::shared_ptr<engine::Texture2D>) {
        ++calls;
        result = ok;
      },
      0, {20, 0}, {16, 8});
  // The rectangle would reach from x 20 to 36 on a screen 32 wide, though its height fits. The
  // caller must still hear of it, exactly once and before the call returns.
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(result);
  EXPECT_TRUE(LoggedContaining(engine::LogType::Error, "is not inside the 32x32 screen"));
}

// Runs each test once per GL API, with ApiName giving the suffix that tells the two runs apart in
// the output.
INSTANTIATE_TEST_SUITE_P(Apis, ImageEffectPixelTest, ::testing::Values(GlApi::Desktop33, GlApi::Es30), ApiName);
INSTANTIATE_TEST_SUITE_P(Apis, VisibleEffectTest, ::testing::Values(GlApi::Desktop33, GlApi::Es30), ApiName);

}  // namespace
