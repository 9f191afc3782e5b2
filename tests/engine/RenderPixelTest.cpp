// What the renderer draws, pixel by pixel, on Mesa's software rasteriser
// through an EGL surfaceless context, in OpenGL 3.3 core and in OpenGL ES
// 3.0 from the same shader bodies. Without EGL the tests skip and say why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/RenderTestScene.h"
#include "engine/platform/egl/EglContext.h"
#include "engine/platform/sdl/SdlWindow.h"
#include "engine/render/Graphics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/EngineFixture.h"
#include "support/OffscreenFrame.h"
#include "support/PixelCompare.h"
#include "support/SdlLeaks.h"
#include "support/SetupSkip.h"

namespace {

using namespace render_test;
using engine::GameObject;
using engine::GlApi;

constexpr int kSize = 32;

const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "data";

using testing_support::LoadImage;
using testing_support::PixelAt;

// Every channel of every pixel within `tolerance` of the reference image.
::testing::AssertionResult MatchesReference(const engine::Texture2D& actual, const std::string& name,
                                            int tolerance = 3) {
  return testing_support::MatchesReference(actual, kData / name, tolerance);
}

using testing_support::ApiName;

class RenderPixelTest : public testing_support::EngineFixture, public ::testing::WithParamInterface<GlApi>,
                        protected testing_support::OffscreenFrame {
 protected:
  void SetUp() override {
    std::string error;
    if (!OpenContext(GetParam(), kSize, kSize, error)) SKIP_UNLESS_CI() << "no EGL surfaceless context: " << error;
  }

  std::shared_ptr<engine::Texture2D> RenderFrame() {
    Frame();
    return DrawAndRead();
  }

};

TEST_P(RenderPixelTest, TexturedQuadMatchesTheReferenceAfterAPngRoundTrip) {
  AddCamera("camera");
  AddQuad("quad", MaterialOf("Unlit/Transparent Colored", FourColours()));
  auto frame = RenderFrame();
  // Through PNG and back: the read-back is an image like any other.
  std::string error;
  auto decoded = engine::Texture2D::Decode(frame->EncodeToPNG(), error);
  ASSERT_TRUE(decoded) << error;
  EXPECT_TRUE(MatchesReference(*decoded, "textured_quad.png"));
}

TEST_P(RenderPixelTest, GrayShaderDrawsLuminanceAndKeepsAlpha) {
  AddCamera("camera");
  AddQuad("quad", MaterialOf("Unlit/Transparent Gray", FourColours()));
  // The half-transparent white quadrant blends over the black background to 128.
  EXPECT_TRUE(MatchesReference(*RenderFrame(), "gray_quad.png"));
}

TEST_P(RenderPixelTest, VertexColoursTintTheTexture) {
  AddCamera("camera");
  auto* quad = AddQuad("quad", MaterialOf("Unlit/Transparent Colored", Solid(255, 255, 255)));
  quad->mesh->SetColors({{255, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}});
  auto frame = RenderFrame();
  // Red along the bottom edge, blue along the top.
  auto bottom = PixelAt(*frame, kSize / 2, kSize - 1), top = PixelAt(*frame, kSize / 2, 0);
  EXPECT_GT(bottom[0], 230);
  EXPECT_LT(bottom[2], 25);
  EXPECT_GT(top[2], 230);
  EXPECT_LT(top[0], 25);
}

TEST_P(RenderPixelTest, HigherQueueDrawsLaterWhateverTheDistance) {
  AddCamera("camera");
  auto red = MaterialOf("Unlit/Transparent Colored", Solid(255, 0, 0));
  auto green = MaterialOf("Unlit/Transparent Colored", Solid(0, 255, 0));
  AddQuad("far red", red, {0, 0, 5});
  AddQuad("near small green", green, {0, 0, -5}, 0.5f);

  struct Case {
    int redQueue, greenQueue;
    std::array<int, 4> centre;
  } cases[] = {{3000, 3001, {0, 255, 0, 255}}, {3001, 3000, {255, 0, 0, 255}}};
  for (const Case& c : cases) {
    red->SetRenderQueue(c.redQueue);
    green->SetRenderQueue(c.greenQueue);
    auto frame = RenderFrame();
    EXPECT_EQ(PixelAt(*frame, kSize / 2, kSize / 2), c.centre) << "red " << c.redQueue << ", green " << c.greenQueue;
    EXPECT_EQ(PixelAt(*frame, 1, 1), (std::array<int, 4>{255, 0, 0, 255}));
  }
}

TEST_P(RenderPixelTest, CamerasDrawOnlyTheirLayersInDepthOrder) {
  constexpr int kWorld = 8, kUi = 9;
  auto* ui = AddCamera("ui camera", 1, 1 << kUi);
  ui->clearFlags = engine::CameraClearFlags::Depth;
  AddCamera("world camera", 0, 1 << kWorld);
  AddQuad("world", MaterialOf("Unlit/Transparent Colored", Solid(255, 0, 0)), {-0.5f, 0, 0}, 0.5f, kWorld);
  AddQuad("ui", MaterialOf("Unlit/Transparent Colored", Solid(0, 0, 255)), {0.5f, 0, 0}, 0.5f, kUi);
  AddQuad("nobody's", MaterialOf("Unlit/Transparent Colored", Solid(0, 255, 0)), {}, 1, 3);

  auto frame = RenderFrame();
  EXPECT_EQ(PixelAt(*frame, kSize / 4, kSize / 2), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(PixelAt(*frame, 3 * kSize / 4, kSize / 2), (std::array<int, 4>{0, 0, 255, 255}));
  // Nothing draws the object of layer 3: the corners keep the background.
  EXPECT_EQ(PixelAt(*frame, 0, 0), (std::array<int, 4>{0, 0, 0, 255}));

  // The ui camera, drawn last, clears nothing but depth: with solid colour it would hide the world.
  ui->clearFlags = engine::CameraClearFlags::SolidColor;
  frame = RenderFrame();
  EXPECT_EQ(PixelAt(*frame, kSize / 4, kSize / 2), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST_P(RenderPixelTest, RenderTextureBlitsToTheScreenThroughAMaterial) {
  auto* camera = AddCamera("camera");
  auto image = std::make_shared<engine::RenderTexture>(kSize, kSize);
  camera->targetTexture = image;
  AddQuad("quad", MaterialOf("Unlit/Transparent Colored", FourColours()));
  Frame();
  pipeline->Render();
  EXPECT_TRUE(MatchesReference(*engine::Graphics::ReadPixels(*device, image), "textured_quad.png"));

  // The screen was not drawn; the blit puts the camera's image on it, in gray.
  auto gray = MaterialOf("Unlit/Transparent Gray");
  engine::Graphics::Blit(image, nullptr, gray.get());
  EXPECT_EQ(gray->mainTexture(), image);
  EXPECT_TRUE(MatchesReference(*engine::Graphics::ReadPixels(*device, nullptr), "gray_quad.png"));
}

// An image effect that draws the camera's image through a material.
struct MaterialEffect : engine::Component, engine::CameraImageEffect {
  std::shared_ptr<engine::Material> material;
  int frames = 0;
  void OnRenderImage(const std::shared_ptr<engine::RenderTexture>& source,
                     const std::shared_ptr<engine::RenderTexture>& destination) override {
    ++frames;
    engine::Graphics::Blit(source, destination, material.get());
  }
};

TEST_P(RenderPixelTest, ImageEffectsOfACameraPostProcessItsImage) {
  auto* camera = AddCamera("camera");
  auto* effect = camera->gameObject()->AddComponent<MaterialEffect>();
  effect->material = MaterialOf("Unlit/Transparent Gray");
  AddQuad("quad", MaterialOf("Unlit/Transparent Colored", FourColours()));
  EXPECT_TRUE(MatchesReference(*RenderFrame(), "gray_quad.png"));
  EXPECT_EQ(effect->frames, 1);

  // Two effects chain: the second copies what the first made.
  auto* copy = camera->gameObject()->AddComponent<MaterialEffect>();
  EXPECT_TRUE(MatchesReference(*RenderFrame(), "gray_quad.png"));
  EXPECT_EQ(copy->frames, 1);

  // A disabled effect is passed over.
  effect->SetEnabled(false);
  EXPECT_TRUE(MatchesReference(*RenderFrame(), "textured_quad.png"));
  EXPECT_EQ(effect->frames, 2);
}

TEST_P(RenderPixelTest, ReadBackEncodesAsJpeg) {
  AddCamera("camera");
  AddQuad("quad", MaterialOf("Unlit/Transparent Colored", FourColours()));
  auto jpeg = RenderFrame()->EncodeToJPG(95);
  ASSERT_GE(jpeg.size(), 3u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  std::string error;
  auto decoded = engine::Texture2D::Decode(jpeg, error);
  ASSERT_TRUE(decoded) << error;
  // Lossy: the quadrants' centres are near their colours.
  EXPECT_TRUE(MatchesReference(*decoded, "textured_quad.png", 60));
  auto redCentre = PixelAt(*decoded, 8, 8);
  EXPECT_GT(redCentre[0], 230);
  EXPECT_LT(redCentre[1], 25);
}

TEST_P(RenderPixelTest, ShaderAssetDrawsWithItsPropertiesAndDefaults) {
  std::string error;
  ASSERT_TRUE(engine::ShaderRegistry::Instance().AddSource(R"(// @shader Test/Tint
// @queue Geometry
// @property _Color color 0 1 0 1
// @property _Strength float 1
// @vertex
in vec3 a_Position;
uniform mat4 u_MatrixMVP;
void main() { gl_Position = u_MatrixMVP * vec4(a_Position, 1.0); }
// @fragment
uniform vec4 _Color;
uniform float _Strength;
out vec4 fragColor;
void main() { fragColor = vec4(_Color.rgb * _Strength, 1.0); }
)", "tint.shader", error)) << error;
  AddCamera("camera");
  auto material = MaterialOf("Test/Tint");
  AddQuad("quad", material);
  EXPECT_EQ(PixelAt(*RenderFrame(), kSize / 2, kSize / 2), (std::array<int, 4>{0, 255, 0, 255}));
  material->SetColor("_Color", {1, 0, 1, 1});
  material->SetFloat("_Strength", 0.5f);
  auto centre = PixelAt(*RenderFrame(), kSize / 2, kSize / 2);
  EXPECT_NEAR(centre[0], 128, 2);
  EXPECT_EQ(centre[1], 0);
  EXPECT_NEAR(centre[2], 128, 2);
}

TEST_P(RenderPixelTest, ShaderThatDoesNotCompileIsLoggedOnceAndDrawsNothing) {
  std::string error;
  ASSERT_TRUE(engine::ShaderRegistry::Instance().AddSource(
      "// @shader Test/Broken\n// @vertex\nvoid main() { gl_Position = nonsense; }\n// @fragment\nvoid main() {}\n",
      "broken.shader", error));
  AddCamera("camera");
  AddQuad("quad", MaterialOf("Test/Broken"));
  RenderFrame();
  RenderFrame();
  auto errors = Messages(engine::LogType::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("Shader 'Test/Broken' does not compile: vertex shader: ")) << errors[0];
}

TEST_P(RenderPixelTest, SkinnedQuadFollowsItsBone) {
  AddCamera("camera");
  GameObject* body = GameObject::Create("body");
  GameObject* bone = GameObject::Create("bone");
  bone->transform().SetParent(&body->transform(), false);
  // Half a unit wide and a quarter high around the bone, bound where it stands (the origin).
  auto mesh = QuadMesh(1);
  mesh->SetVertices({{-0.25f, -0.125f, 0}, {0.25f, -0.125f, 0}, {0.25f, 0.125f, 0}, {-0.25f, 0.125f, 0}});
  mesh->SetBoneWeights(std::vector<engine::BoneWeight>(4, {{0, 0, 0, 0}, {1, 0, 0, 0}}));
  mesh->SetBindposes({engine::Matrix4x4::Identity()});
  auto* skinned = body->AddComponent<engine::SkinnedMeshRenderer>();
  skinned->sharedMesh = mesh;
  skinned->SetBones({&bone->transform()});
  skinned->SetSharedMaterial(MaterialOf("Unlit/Transparent Colored", Solid(0, 255, 0)));
  // Turned a quarter and moved: a quarter wide and half high, around (0.5, 0.25).
  bone->transform().localPosition = {0.5f, 0.25f, 0};
  bone->transform().localRotation = engine::Quaternion::Euler(0, 0, 90);
  EXPECT_TRUE(MatchesReference(*RenderFrame(), "skinned_quad.png"));
}

TEST_P(RenderPixelTest, ParticleBurstsDrawColouredAndSizedByTheirAge) {
  AddCamera("camera");
  auto burst = [](const std::string& name, engine::Vector3 at, float size) {
    auto* system = GameObject::Create(name)->AddComponent<engine::ParticleSystem>();
    system->transform().localPosition = at;
    system->emissionRate = 0;
    system->bursts = {{0, 3}};
    system->shapeRadius = 0;  // all at the emitter, standing still
    system->startSpeed = 0;
    system->startSize = size;
    system->startLifetime = 1;
    system->SetSharedMaterial(MaterialOf("Unlit/Transparent Colored", Solid(255, 255, 255)));
    return system;
  };
  // Half way through their lives: red going blue, and a full unit shrinking to none.
  burst("fading", {-0.5f, -0.5f, 0}, 0.5f)->colorOverLifetime.keys = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
  auto* shrinking = burst("shrinking", {0.5f, 0.5f, 0}, 1);
  shrinking->startColor = {0, 1, 0, 1};
  shrinking->sizeOverLifetime = engine::AnimationCurve::Linear(0, 1, 1, 0);
  Frames(5, 0.125);  // emitted in the first, aged four
  pipeline->Render();
  EXPECT_TRUE(MatchesReference(*engine::Graphics::ReadPixels(*device, nullptr), "particle_burst.png"));
}

INSTANTIATE_TEST_SUITE_P(Apis, RenderPixelTest, ::testing::Values(GlApi::Desktop33, GlApi::Es30), ApiName);

// The desktop window, under SDL's invisible "offscreen" driver: it draws and
// reads back like the off-screen context.
TEST(SdlWindowTest, OffscreenWindowDrawsAndReadsBack) {
  testing_support::IgnoreLeaksOfSdlVideo();
  setenv("LP_NUM_THREADS", "2", 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  engine::Engine engine(std::make_unique<engine::ManualClock>());
  std::string error;
  auto window = engine::SdlWindow::Create("render test", kSize, kSize, GlApi::Desktop33, error);
  if (!window) SKIP_UNLESS_CI() << "no SDL window: " << error;
  auto device = window->CreateDevice();
  engine::RenderPipeline pipeline(*device);
  AddCamera("camera");
  AddQuad("quad", MaterialOf("Unlit/Transparent Colored", FourColours()));
  engine.Tick();
  pipeline.Render();
  auto frame = engine::Graphics::ReadPixels(*device, nullptr);
  window->Present();
  EXPECT_TRUE(MatchesReference(*frame, "textured_quad.png"));
}

}  // namespace
